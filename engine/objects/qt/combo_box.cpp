// Combo boxes (class 42): an edit field with a drop-down list (style 0), an
// edit field above a list that is always shown (1), a drop-down list
// without an edit field (2), and the owner-drawn drop-down lists (3, 4).
#include "engine/errors.h"
#include "engine/objects/events.h"
#include "engine/objects/qt/controls.h"
#include "engine/objects/qt/item_lists.h"
#include "engine/objects/qt/owner_draw.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListView>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <map>

namespace tarn {

namespace {

// Three inner widgets share one item model. The combo box holds the items and the current index in
// every style, while the line edit and the list view are shown only in style 1, where the combo
// box is hidden. Item operations therefore go to combo_ alone, but the text and the highlighted
// row of style 1 have to be copied across by hand.
class ComboBox : public WidgetComponent, public OwnerDrawSurface, public CanvasHost {
public:
    explicit ComboBox(QtPlatform& p) : WidgetComponent(p, kClsComboBox, new QWidget, 145, 21), canvas_(p, *this, &font_) {
        auto* layout = new QVBoxLayout(widget_);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        combo_ = new QComboBox(widget_);
        edit_ = new QLineEdit(widget_);
        view_ = new QListView(widget_);
        // With the combo box's own model the list view follows every insertion and removal without
        // further code.
        view_->setModel(combo_->model());
        view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        layout->addWidget(combo_, 0, Qt::AlignTop);
        layout->addWidget(edit_);
        layout->addWidget(view_, 1);
        for (QWidget* w : {static_cast<QWidget*>(combo_), static_cast<QWidget*>(edit_), view_->viewport()})
            WatchInput(w);
        SetStyle(0);
        // Owner-draw styles: the handlers draw and measure the list's items.
        auto* delegate = new OwnerDrawDelegate(combo_);
        delegate->draw = [this](QPainter* painter, const QStyleOptionViewItem& o, int row) {
            return DrawItem(painter, o, row);
        };
        delegate->height = [this](int row) { return ItemHeightOf(row); };
        combo_->setItemDelegate(delegate);
        // Heights are cached by row number, and an insertion or removal shifts the rows behind it:
        // after an insertion at 0, the height kept for row 3 belongs to row 4.
        QObject::connect(combo_->model(), &QAbstractItemModel::rowsInserted, delegate, [this] { measured_.clear(); });
        QObject::connect(combo_->model(), &QAbstractItemModel::rowsRemoved, delegate, [this] { measured_.clear(); });

        // What the user does is a change; what the program does is not.
        QObject::connect(combo_, &QComboBox::activated, [this](int) { Changed(); });
        // The match ignores case, so typing "red" chooses an item "Red"; text that matches no item
        // gives -1 and leaves nothing chosen.
        QObject::connect(edit_, &QLineEdit::textEdited, [this](const QString&) {
            ++applying_;
            combo_->setCurrentIndex(combo_->findText(edit_->text(), Qt::MatchFixedString));
            --applying_;
            Changed();
        });
        QObject::connect(view_, &QListView::clicked, [this](const QModelIndex& index) {
            ++applying_;
            combo_->setCurrentIndex(index.row());
            edit_->setText(combo_->itemText(index.row()));
            --applying_;
            Changed();
        });
    }

    // The inner widgets go after the members their connections use.
    ~ComboBox() override {
        // The lambdas capture `this` without a receiver object, so Qt would keep calling them for
        // as long as the sender lives, for instance to clear measured_ after it has been
        // destroyed.
        for (QObject* o : {static_cast<QObject*>(combo_), static_cast<QObject*>(combo_->model()),
                           static_cast<QObject*>(edit_), static_cast<QObject*>(view_)})
            QObject::disconnect(o, nullptr, nullptr, nullptr);
        // The pointer is null if Qt has already deleted that line edit, as it does when the combo
        // box stops being editable.
        if (hooked_) QObject::disconnect(hooked_, nullptr, nullptr, nullptr);
    }

    Canvas& HostCanvas() override { return canvas_; }

    void Apply(Runtime& rt, const PropertyInfo& p, const Operands& ops) override {
        if (canvas_.Apply(rt, p, ops)) return;
        ++applying_;
        // Lowers the counter on every way out of the switch, exceptions included. A count left
        // raised by one bad index would silence the change event for good.
        struct Done {
            int& n;
            ~Done() { --n; }
        } done{applying_};
        const int32_t v = ops.I(0);
        switch (p.id) {
            // An index outside the list means no choice and is not an error, unlike in Item below:
            // with 3 items, 3 becomes -1.
            case P::ItemIndex: SetIndex(v >= 0 && v < combo_->count() ? v : -1); break;
            case P::AddItems: {
                QString text = ToQt(ops.S(0));
                KeepChoice keep(*this);
                // In a sorted box the new text goes straight to its place among the present items,
                // so the list needs no second sort.
                if (sorted_) combo_->insertItem(int(SortedPosition(Items(), text)), text);
                else combo_->addItem(text);
                break;
            }
            case P::Item:
                CheckIndex(v);
                combo_->setItemText(v, ToQt(ops.S(1)));
                break;
            case P::DeleteItems: {
                int at = DeletionIndex(v, ops.listIndex);
                if (at >= 0 && at < combo_->count()) {
                    // Read before the removal, because removing the current item makes the combo
                    // box show another one.
                    QString text = CurrentText();
                    combo_->removeItem(at);
                    // The edit field keeps its text when the chosen item goes.
                    if (style_ == 0 || style_ == 1) SetEditText(text);
                }
                break;
            }
            case P::Clear:
                combo_->clear();
                // Clearing the combo box does not reach the separate line edit of style 1, so its
                // text is emptied here.
                SetEditText("");
                break;
            case P::InsertItem: {
                // An index equal to the count is allowed and appends: with 3 items, 0 to 3 are
                // valid.
                if (v < 0 || v > combo_->count()) ThrowListIndex(v);
                KeepChoice keep(*this);
                combo_->insertItem(v, ToQt(ops.S(1)));
                break;
            }
            case P::DropDownCount: combo_->setMaxVisibleItems(std::max(v, 1)); break;
            case P::MaxLength:
                // Zero or less means no limit, which for Qt is its default of 32767. The program's
                // own value is kept for reading back, and both edit fields get the limit because
                // the style decides which one is in use.
                maxLength_ = v;
                edit_->setMaxLength(v > 0 ? v : 32767);
                if (combo_->lineEdit()) combo_->lineEdit()->setMaxLength(v > 0 ? v : 32767);
                break;
            case P::Sorted:
                sorted_ = v != 0;
                if (sorted_) {
                    // Turning sorting on rebuilds the list, while turning it off leaves the order
                    // as it is. The text is saved first, and SetText finds its item again at the
                    // new place: with "b", "a" and "b" chosen, the index goes from 0 to 1. It also
                    // undoes Qt's choice of the first item added after the clear.
                    QStringList items = Items();
                    SortItems(items);
                    QString text = CurrentText();
                    combo_->clear();
                    combo_->addItems(items);
                    SetText(FromQt(text));
                }
                break;
            case P::Style: SetStyle(uint8_t(v)); break;
            case P::ItemHeight:
                // Zero or a negative value keeps the present height. The cached heights are
                // dropped because each was measured with the old value as its starting point.
                itemHeight_ = v > 0 ? v : itemHeight_;
                measured_.clear();
                break;
            default: WidgetComponent::Apply(rt, p, ops); break;
        }
    }

    void Read(Runtime& rt, const PropertyInfo& p, const Operands& args, ReadResult& out) override {
        if (canvas_.Read(rt, p, args, out)) return;
        switch (p.id) {
            case P::ItemIndex: out.Number(combo_->currentIndex()); break;
            case P::ItemCount: out.Number(combo_->count()); break;
            case P::Item:
                CheckIndex(args.I(0));
                out.Text(FromQt(combo_->itemText(args.I(0))));
                break;
            case P::DropDownCount: out.Number(combo_->maxVisibleItems()); break;
            case P::MaxLength: out.Number(maxLength_); break;
            case P::Sorted: out.Number(sorted_ ? 1 : 0); break;
            case P::Style: out.Number(style_); break;
            case P::ItemHeight: out.Number(itemHeight_); break;
            default: WidgetComponent::Read(rt, p, args, out); break;
        }
    }

    QComboBox* Combo() const { return combo_; }

protected:
    QPalette::ColorRole ColorRole() const override { return QPalette::Base; }

    void SetText(const std::string& text) override {
        ++applying_;
        QString t = ToQt(text);
        int found = combo_->findText(t, Qt::MatchFixedString);
        if (style_ == 0 || style_ == 1) {
            SetEditText(t);
            combo_->setCurrentIndex(found);
            // Set once more because choosing an index puts that item's spelling in an editable
            // combo box, and -1 empties it. With an item "Red", the text "RED" chooses that item
            // and still reads "RED".
            SetEditText(t);
        } else {
            // A list without an edit field can only show one of its items.
            combo_->setCurrentIndex(found);
        }
        --applying_;
    }
    std::string Text() const override { return FromQt(CurrentText()); }

    void SetBounds(int left, int top, int width, int height) override {
        // Only the simple style takes its height from the program; the others
        // are as high as their edit field.
        if (style_ != 1) height = combo_->sizeHint().height();
        WidgetComponent::SetBounds(left, top, width, height);
    }

private:
    // Qt chooses the first item added to an empty box; here nothing is
    // chosen until the user or the program chooses, and the text stays.
    struct KeepChoice {
        ComboBox& box;
        bool none;
        QString text;
        // Must be built before the insertion, since it records whether anything was chosen and
        // what the text was at that moment.
        explicit KeepChoice(ComboBox& b) : box(b), none(b.combo_->currentIndex() < 0), text(b.CurrentText()) {}
        ~KeepChoice() {
            // An existing choice needs no help, as Qt moves the current index along with its item.
            if (!none) return;
            box.combo_->setCurrentIndex(-1);
            // Going back to -1 also empties the edit field. With "abc" typed in an empty box,
            // adding "x" makes Qt show "x"; this brings back index -1 and "abc".
            if (box.style_ == 0 || box.style_ == 1) box.SetEditText(text);
        }
    };

    QStringList Items() const {
        QStringList out;
        for (int i = 0; i < combo_->count(); ++i) out << combo_->itemText(i);
        return out;
    }
    void CheckIndex(int32_t index) const {
        if (index < 0 || index >= combo_->count()) ThrowListIndex(index);
    }
    QString CurrentText() const {
        // In style 1 the hidden combo box is not editable and knows only its items, so typed text
        // exists in the line edit alone.
        if (style_ == 1) return edit_->text();
        return combo_->currentText();
    }
    void SetEditText(const QString& text) {
        edit_->setText(text);
        if (combo_->isEditable()) combo_->setEditText(text);
    }
    void SetIndex(int index) {
        combo_->setCurrentIndex(index);
        // Setting the combo box's index does not move the visible parts of style 1. An index of -1
        // gives an invalid model index, which takes the current row away from the view.
        if (style_ == 1) {
            edit_->setText(index >= 0 ? combo_->itemText(index) : QString());
            view_->setCurrentIndex(combo_->model()->index(index, 0));
        }
    }
    void SetStyle(uint8_t style) {
        // Has to come before style_ changes, because CurrentText uses the style to decide which
        // widget holds the text.
        QString text = CurrentText();
        // Values above 4 fall back to style 0.
        style_ = style > 4 ? 0 : style;
        measured_.clear();
        const bool simple = style_ == 1;
        combo_->setEditable(style_ == 0);
        // Typed text is the user's: Qt neither completes it nor adds it.
        combo_->setInsertPolicy(QComboBox::NoInsert);
        if (combo_->isEditable()) combo_->setCompleter(nullptr);
        // Qt creates a new line edit each time the box becomes editable, and each needs its own
        // length limit, input watch and connection. The comparison keeps the same line edit from
        // being connected twice, which would report every keystroke twice. Since hooked_ becomes
        // null when its object is deleted, a new line edit at the same address is still recognised
        // as new.
        if (QLineEdit* line = combo_->lineEdit(); line && line != hooked_) {
            hooked_ = line;
            line->setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
            WatchInput(line);
            QObject::connect(line, &QLineEdit::textEdited, [this](const QString&) { Changed(); });
        }
        combo_->setVisible(!simple);
        edit_->setVisible(simple);
        view_->setVisible(simple);
        if (style_ == 0 || style_ == 1) SetEditText(text);
        QRect b = Bounds();
        // Passing the bounds through SetBounds again applies the height rule of the new style. The
        // simple style gets at least 97 to leave room for its list: a box 21 high grows to 97, one
        // of 150 stays.
        SetBounds(b.x(), b.y(), b.width(), simple ? std::max(b.height(), 97) : b.height());
    }
    bool OwnerDraw() const { return style_ == 3 || style_ == 4; }

    // Returns false without drawing unless the style is owner-drawn, a handler is set and the
    // object is active. The handler receives the row, 0 for a selected row or 1 for another,
    // rectangle object 50 and the box itself.
    bool DrawItem(QPainter* painter, const QStyleOptionViewItem& o, int row) {
        int32_t address = HandlerOf(Event::DrawItem);
        if (!OwnerDraw() || address <= 0 || !Active()) return false;
        const bool selected = o.state & QStyle::State_Selected;
        QWidget* area = combo_->view()->viewport();
        QColor back = area->palette().color(selected ? QPalette::Highlight : QPalette::Base);
        OwnerDrawSurface::DrawItem(Rt(), painter, o.rect, area->size(), back, [&] {
            HandlerCall(Rt()).Number(0, row).Number(1, selected ? 0 : 1).Object(2, kClsRect, 50).Sender(3, *this)
                .Run(address);
        });
        return true;
    }

    // Gives -1 for styles that are not owner-drawn, the common height for style 3, and for style 4
    // a height per row. That one is measured once and then kept until the rows, the style or
    // ItemHeight change.
    int ItemHeightOf(int row) {
        if (!OwnerDraw()) return -1;
        if (style_ == 3) return itemHeight_;
        if (auto known = measured_.find(row); known != measured_.end()) return known->second;
        int h = Active() ? MeasureItem(Rt(), *this, row, itemHeight_) : itemHeight_;
        measured_[row] = h;
        return h;
    }

    void Changed() {
        if (applying_ == 0 && Active()) FireEvent(Rt(), *this, Event::Change);
    }

    QComboBox* combo_;
    QLineEdit* edit_;
    QListView* view_;
    QPointer<QLineEdit> hooked_;
    // A count and not a flag, because the calls nest: sorting raises it in Apply and again in
    // SetText, and the inner exit must not let events through.
    int applying_ = 0;
    uint8_t style_ = 0;
    bool sorted_ = false;
    int32_t maxLength_ = 0, itemHeight_ = 16;
    Canvas canvas_;
    std::map<int, int> measured_;  // item heights OnMeasureItem gave
};

} // namespace

std::unique_ptr<Component> MakeComboBox(QtPlatform& p) { return std::make_unique<ComboBox>(p); }

} // namespace tarn
