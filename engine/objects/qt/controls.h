// The window-layer classes and the factory that creates them.
#pragma once

#include "engine/objects/qt/widget_component.h"

#include <QPoint>

#include <memory>

// A forward declaration is enough, because only a pointer to the menu bar is passed here.
class QMenuBar;

namespace tarn {

// A new object of a window-layer class with the class's defaults.
std::unique_ptr<Component> CreateControl(QtPlatform& platform, uint8_t cls);

// Each maker returns a new object that the caller owns. The makers of widget components leave out
// the Activate() step, so objects meant for use come from CreateControl.
std::unique_ptr<Component> MakeForm(QtPlatform& p);
std::unique_ptr<Component> MakeMainMenu(QtPlatform& p);
std::unique_ptr<Component> MakeMenuItem(QtPlatform& p);
std::unique_ptr<Component> MakePopupMenu(QtPlatform& p);
// Serves both the open and the save dialog; `cls` decides which one the object becomes, and it
// stays that for life.
std::unique_ptr<Component> MakeFileDialog(QtPlatform& p, uint8_t cls);
std::unique_ptr<Component> MakeLabel(QtPlatform& p);
std::unique_ptr<Component> MakeEdit(QtPlatform& p);
// One maker for check boxes and radio buttons, told apart by `cls`.
std::unique_ptr<Component> MakeCheckRadio(QtPlatform& p, uint8_t cls);
std::unique_ptr<Component> MakeGroupBox(QtPlatform& p);
std::unique_ptr<Component> MakeButton(QtPlatform& p);
std::unique_ptr<Component> MakeRichEdit(QtPlatform& p);
std::unique_ptr<Component> MakeStatusBar(QtPlatform& p);
std::unique_ptr<Component> MakeGauge(QtPlatform& p);
std::unique_ptr<Component> MakeApplication(QtPlatform& p);
std::unique_ptr<Component> MakeClipboard(QtPlatform& p);
std::unique_ptr<Component> MakePrinter(QtPlatform& p);
std::unique_ptr<Component> MakeOleObject(QtPlatform& p);
std::unique_ptr<Component> MakeOleContainer(QtPlatform& p);
std::unique_ptr<Component> MakeBitmap(QtPlatform& p);
std::unique_ptr<Component> MakeImage(QtPlatform& p);
std::unique_ptr<Component> MakePaintBox(QtPlatform& p);
std::unique_ptr<Component> MakeImageList(QtPlatform& p);
std::unique_ptr<Component> MakePanel(QtPlatform& p);
std::unique_ptr<Component> MakeListBox(QtPlatform& p);
std::unique_ptr<Component> MakeComboBox(QtPlatform& p);
std::unique_ptr<Component> MakeTimer(QtPlatform& p);
// `cls` selects between the flat and the oval button.
std::unique_ptr<Component> MakeSpeedButton(QtPlatform& p, uint8_t cls);
std::unique_ptr<Component> MakeTabControl(QtPlatform& p);
std::unique_ptr<Component> MakeScrollBar(QtPlatform& p);
std::unique_ptr<Component> MakeFileListBox(QtPlatform& p);
std::unique_ptr<Component> MakeTrackBar(QtPlatform& p);
std::unique_ptr<Component> MakeScrollBox(QtPlatform& p);
std::unique_ptr<Component> MakeFontDialog(QtPlatform& p);
std::unique_ptr<Component> MakeGlassFrame(QtPlatform& p);
std::unique_ptr<Component> MakeSplitter(QtPlatform& p);
std::unique_ptr<Component> MakeHeader(QtPlatform& p);

// What buttons and menus need of a form.
class FormAccess {
public:
    // Callers reach a form through these pure virtual calls alone, so its concrete class stays out
    // of this header. A call added here has to be implemented by every class that derives from the
    // interface.
    virtual ~FormAccess() = default;
    virtual void SetMenuBar(QMenuBar* bar) = 0;
    virtual void SetModalResult(int32_t result) = 0;
    virtual int32_t ModalResult() const = 0;
    virtual void CloseForm() = 0;
};

// What a control needs of a popup menu.
class PopupAccess {
public:
    virtual ~PopupAccess() = default;
    // The point is in screen coordinates, so a position inside a widget has to be mapped with
    // mapToGlobal first.
    virtual void PopupAt(QPoint global) = 0;
};

// Buttons that Enter or Escape press on their form.
class DefaultButtonAccess {
public:
    virtual ~DefaultButtonAccess() = default;
    // `cancel` chooses the key in question: true asks about Escape, false about Enter.
    virtual bool IsDefaultFor(bool cancel) const = 0;
    virtual void Press() = 0;
};

// The form whose window shows a widget, or null.
FormAccess* FormOf(QtPlatform& platform, QWidget* widget);

} // namespace tarn
