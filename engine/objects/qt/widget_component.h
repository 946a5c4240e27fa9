// The base of every object shown in a window: geometry, parent, visibility,
// font, colour, cursor, hint, alignment, tab order, window handle, popup
// menu, and the mouse and key events of its widget.
#pragma once

#include "engine/objects/qt/qt_platform.h"

#include <QPointer>
#include <QWidget>

#include <QEvent>

namespace tarn {

class WidgetComponent : public Component {
public:
    WidgetComponent(QtPlatform& platform, uint8_t cls, QWidget* widget, int width, int height);
    ~WidgetComponent() override;

    QWidget* Widget() const { return widget_; }
    // Events reach the component only once it is fully built: a widget
    // created by a constructor sends events while the derived parts of the
    // component do not exist yet.
    void Activate() { active_ = true; }
    bool Active() const { return active_; }
    QtPlatform& Platform() const { return platform_; }
    Runtime& Rt() const { return platform_.Rt(); }
    int32_t Handle() const { return handle_; }
    // 0 none, 1 top, 2 bottom, 3 left, 4 right, 5 client.
    uint8_t AlignKind() const { return align_; }

    // Where controls parented to this object go; null for non-containers.
    virtual QWidget* Container() { return nullptr; }
    // Lays out the aligned controls of a container.
    static void Realign(QtPlatform& platform, QWidget* container);

    void Apply(Runtime& rt, const PropertyInfo& p, const Operands& ops) override;
    void Read(Runtime& rt, const PropertyInfo& p, const Operands& args, ReadResult& out) override;
    FontData* Font() override { return &font_; }
    void FontChanged() override;

    // The default processing of a window message sent to this object.
    virtual int32_t WindowMessage(int32_t message, int32_t wParam, int32_t lParam);

    // Mouse, key, enter and context-menu events of the widget (and of the
    // inner widgets that receive them); answers whether it was consumed.
    virtual bool Input(QObject* receiver, QEvent* event);

protected:
    // Caption or Text.
    virtual void SetText(const std::string& text);
    virtual std::string Text() const;
    // Controls that Qt does not click: a left press and release inside is
    // their click, and their mouse events stay with them.
    virtual bool PlainMouse() const { return false; }
    // The widget whose coordinates mouse events report.
    virtual QWidget* MouseSpace() const { return widget_; }
    // The palette role the Color property paints.
    virtual QPalette::ColorRole ColorRole() const { return QPalette::Window; }
    // Forwards the input events of an inner widget to Input.
    void WatchInput(QWidget* inner);
    // Shows a text change at once, also inside a long computation.
    void ShowNow();
    // Moves and sizes in the parent's coordinates (overridden by forms).
    virtual void SetBounds(int left, int top, int width, int height);
    virtual QRect Bounds() const;
    void Bound(Runtime& rt, Event e) override;
    void RealignParent();

    QtPlatform& platform_;
    QPointer<QWidget> widget_;
    int32_t handle_;
    FontData font_;
    int32_t color_;
    bool colorSet_ = false;
    int32_t cursor_ = 0;
    bool visible_ = true;
    bool enabled_ = true;
    bool showHint_ = false;
    std::string hint_;
    uint8_t align_ = 0;
    int32_t tabOrder_ = -1;
    Component* popup_ = nullptr;

private:
    void SetParent(Component* parent);
    void ApplyTabOrder(int32_t order);
    bool pressed_ = false;  // a left press inside, for the click of plain controls
    QPointer<QObject> filter_;
    bool active_ = false;
};

} // namespace tarn
