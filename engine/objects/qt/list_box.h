// List boxes (class 39) and what file list boxes (class 56) take from them:
// a list of texts with single, multiple or extended selection.
#pragma once

#include "engine/objects/qt/widget_component.h"

#include <QListWidget>

namespace tarn {

class ListControl : public WidgetComponent {
public:
    ListControl(QtPlatform& p, uint8_t cls);

    void Apply(Runtime& rt, const PropertyInfo& p, const Operands& ops) override;
    void Read(Runtime& rt, const PropertyInfo& p, const Operands& args, ReadResult& out) override;

    QListWidget* List() const { return list_; }
    QStringList Items() const;
    void SetItems(const QStringList& items);

protected:
    QWidget* MouseSpace() const override;
    QPalette::ColorRole ColorRole() const override { return QPalette::Base; }
    void SetText(const std::string& text) override;
    std::string Text() const override;
    // The user changed the selection.
    virtual void SelectionChanged();
    // Adds one text (at its sorted place when Sorted is on).
    void AddItem(const QString& text);
    void CheckIndex(int32_t index) const;
    void ApplySelectionMode();

    QListWidget* list_;
    int applying_ = 0;  // changes made by the program raise no events
    bool sorted_ = false, multiSelect_ = false, extendedSelect_ = true;
    int32_t columns_ = 0, tabWidth_ = 0, itemHeight_ = 16;
    uint8_t borderStyle_ = 1;
};

} // namespace tarn
