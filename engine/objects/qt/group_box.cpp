// Group boxes (class 69): a captioned frame that holds controls; its radio
// buttons exclude each other.
#include "engine/objects/qt/controls.h"

#include <QGroupBox>

namespace tarn {

namespace {

class GroupBox : public WidgetComponent {
public:
    explicit GroupBox(QtPlatform& p) : WidgetComponent(p, kClsGroupBox, new QGroupBox, 185, 105) {
        box_ = static_cast<QGroupBox*>(widget_.data());
    }

    QWidget* Container() override { return box_; }
    bool PlainMouse() const override { return true; }

protected:
    void SetText(const std::string& text) override {
        box_->setTitle(ToQt(text));
        ShowNow();
    }
    std::string Text() const override { return FromQt(box_->title()); }

private:
    QGroupBox* box_;
};

} // namespace

std::unique_ptr<Component> MakeGroupBox(QtPlatform& p) { return std::make_unique<GroupBox>(p); }

} // namespace tarn
