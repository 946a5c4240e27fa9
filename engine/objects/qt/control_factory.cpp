/*
 * Turns a class code into a new window-layer object. CreateControl has Build choose the maker
 * function for the code, then activates the result if it is a widget component, and hands
 * ownership to the caller. A code without a case travels through both steps as a null pointer, so
 * callers have to test for it. A new class needs its maker declared in controls.h and a case in
 * the switch.
 */
#include "engine/objects/qt/controls.h"
#include "engine/objects/qt/widget_component.h"

namespace tarn {

namespace {

std::unique_ptr<Component> Build(QtPlatform& p, uint8_t cls) {
    switch (cls) {
        case kClsForm: return MakeForm(p);
        case kClsLabel: return MakeLabel(p);
        case kClsButton: return MakeButton(p);
        case kClsEdit: return MakeEdit(p);
        case kClsMainMenu: return MakeMainMenu(p);
        case kClsMenuItem: return MakeMenuItem(p);
        case kClsPopupMenu: return MakePopupMenu(p);
        // Where two codes share a maker, the code is passed on so that the object knows which of
        // the two it is.
        case kClsCheckBox:
        case kClsRadioButton: return MakeCheckRadio(p, cls);
        case kClsOpenDialog:
        case kClsSaveDialog: return MakeFileDialog(p, cls);
        case kClsRichEdit: return MakeRichEdit(p);
        case kClsStatusBar: return MakeStatusBar(p);
        case kClsGauge: return MakeGauge(p);
        case kClsGroupBox: return MakeGroupBox(p);
        case kClsApplication: return MakeApplication(p);
        case kClsClipboard: return MakeClipboard(p);
        case kClsPrinter: return MakePrinter(p);
        case kClsOleObject: return MakeOleObject(p);
        case kClsOleContainer: return MakeOleContainer(p);
        case kClsBitmap: return MakeBitmap(p);
        case kClsImage: return MakeImage(p);
        case kClsPaintBox: return MakePaintBox(p);
        case kClsImageList: return MakeImageList(p);
        case kClsPanel: return MakePanel(p);
        case kClsListBox: return MakeListBox(p);
        case kClsComboBox: return MakeComboBox(p);
        case kClsTimer: return MakeTimer(p);
        case kClsFlatButton:
        case kClsOvalButton: return MakeSpeedButton(p, cls);
        case kClsTabControl: return MakeTabControl(p);
        case kClsScrollBar: return MakeScrollBar(p);
        case kClsFileListBox: return MakeFileListBox(p);
        case kClsTrackBar: return MakeTrackBar(p);
        case kClsScrollBox: return MakeScrollBox(p);
        case kClsFontDialog: return MakeFontDialog(p);
        case kClsGlassFrame: return MakeGlassFrame(p);
        case kClsSplitter: return MakeSplitter(p);
        case kClsHeader: return MakeHeader(p);
        default: return nullptr;  // classes the window layer does not build yet
    }
}

} // namespace

std::unique_ptr<Component> CreateControl(QtPlatform& p, uint8_t cls) {
    std::unique_ptr<Component> c = Build(p, cls);
    // The cast gives null both for a missing object and for one without a widget, such as the file
    // dialogs, so neither is activated. Activation waits until the constructor has finished; the
    // combo box, for one, runs its handlers only while active.
    if (auto* w = dynamic_cast<WidgetComponent*>(c.get())) w->Activate();
    return c;
}

} // namespace tarn
