/*
 * Carries out a program's property statements on a QListWidget: Apply writes, Read answers, and
 * whatever neither knows goes on to WidgetComponent. ListControl holds the texts, the selection
 * and the sort flag; ListBox puts a canvas and owner drawing in front of it, so a property passes
 * the canvas, then ListBox, then ListControl. The two share the counter applying_: while it is
 * above zero, selection changes come from the program and raise no Click. Painting and item
 * heights run the other way, from Qt through the delegate's callbacks into the program's handlers.
 */
#include "engine/objects/qt/list_box.h"

#include "engine/errors.h"
#include "engine/objects/events.h"
#include "engine/objects/qt/controls.h"
#include "engine/objects/qt/item_lists.h"
#include "engine/objects/qt/owner_draw.h"
#include "engine/objects/object_layer.h"

#include <QFontMetrics>
#include <QScrollBar>

#include <map>

namespace tarn {

ListControl::ListControl(QtPlatform& p, uint8_t cls) : WidgetComponent(p, cls, new QListWidget, 121, 97) {
    list_ = static_cast<QListWidget*>(widget_.data());
    WatchInput(list_->viewport());
    ApplySelectionMode();
    // The signal comes for changes by the user and by code alike; the counter tells them apart.
    // SelectionChanged is virtual, so a derived control can react in its own way.
    QObject::connect(list_, &QListWidget::itemSelectionChanged, [this] {
        if (applying_ == 0 && Active()) SelectionChanged();
    });
}

QWidget* ListControl::MouseSpace() const { return list_->viewport(); }

void ListControl::SelectionChanged() { FireEvent(Rt(), *this, Event::Click); }

QStringList ListControl::Items() const {
    QStringList out;
    for (int i = 0; i < list_->count(); ++i) out << list_->item(i)->text();
    return out;
}

// Replaces the whole list, and with it the selection. applying_ is a counter and not a flag
// because Apply calls this while it has already raised it: 1 becomes 2 and goes back to 1, so
// events stay off until Apply itself ends.
void ListControl::SetItems(const QStringList& items) {
    ++applying_;
    list_->clear();
    list_->addItems(items);
    --applying_;
}

// The sorted place is worked out against the texts now in the list, so this relies on the list
// being in order already; switching Sorted on takes care of that by sorting what is there.
void ListControl::AddItem(const QString& text) {
    if (sorted_) list_->insertItem(int(SortedPosition(Items(), text)), text);
    else list_->addItem(text);
}

// Valid indexes run from 0 to count - 1, so an empty list accepts none. Callers use
// list_->item(index) straight afterwards, and Qt answers null for a row that does not exist.
void ListControl::CheckIndex(int32_t index) const {
    if (index < 0 || index >= list_->count()) ThrowListIndex(index);
}

void ListControl::SetText(const std::string& text) {
    QStringList items = LinesOf(text);
    if (sorted_) SortItems(items);
    SetItems(items);
}

std::string ListControl::Text() const { return TextOf(Items()); }

// extendedSelect_ counts only while multiSelect_ is on. As it starts out true, switching on
// MultiSelect alone gives extended selection.
void ListControl::ApplySelectionMode() {
    ++applying_;
    list_->setSelectionMode(!multiSelect_ ? QAbstractItemView::SingleSelection
                            : extendedSelect_ ? QAbstractItemView::ExtendedSelection
                                              : QAbstractItemView::MultiSelection);
    --applying_;
}

void ListControl::Apply(Runtime& rt, const PropertyInfo& p, const Operands& ops) {
    ++applying_;
    // Lowers the counter on every way out, also when an index check or a file operation throws. A
    // counter left above zero would silence Click for the rest of the control's life.
    struct Done {
        int& n;
        ~Done() { --n; }
    } done{applying_};
    const int32_t v = ops.I(0);
    switch (p.id) {
        case P::ItemIndex:
            // An index outside the list, such as -1, means no item. Qt keeps the current row and
            // the selection apart, so both are reset.
            if (v < 0 || v >= list_->count()) {
                list_->setCurrentRow(-1);
                list_->clearSelection();
            } else {
                // NoUpdate moves just the focus and leaves the selected items as they are; with
                // single selection the row is selected as well.
                if (multiSelect_) list_->setCurrentRow(v, QItemSelectionModel::NoUpdate);
                else list_->setCurrentRow(v);
            }
            break;
        case P::AddItems: AddItem(ToQt(ops.S(0))); break;
        case P::ItemCount: break;  // read only: the value was evaluated
        case P::Item:
            CheckIndex(v);
            list_->item(v)->setText(ToQt(ops.S(1)));
            break;
        case P::DeleteItems: {
            // Indexes name the items as they stood before the statement;
            // one that names no item is skipped.
            int at = DeletionIndex(v, ops.listIndex);
            // takeItem hands the item over to the caller, so it has to be deleted here.
            if (at >= 0 && at < list_->count()) delete list_->takeItem(at);
            break;
        }
        case P::Clear: list_->clear(); break;
        case P::InsertItem:
            // An index equal to the count is allowed and appends: with 3 items, 0 to 3 are valid.
            if (v < 0 || v > list_->count()) ThrowListIndex(v);
            list_->insertItem(v, ToQt(ops.S(1)));
            break;
        case P::Sorted:
            sorted_ = v != 0;
            // Switching Sorted on reloads the present items in order; switching it off leaves them
            // where they are.
            if (sorted_) {
                QStringList items = Items();
                SortItems(items);
                SetItems(items);
            }
            break;
        case P::Columns:
            columns_ = std::max(v, 0);
            if (columns_ > 0) {
                list_->setFlow(QListView::TopToBottom);
                list_->setWrapping(true);
                list_->setResizeMode(QListView::Adjust);
                // Each column gets an equal share of the visible width: 200 pixels in 3 columns
                // give cells 66 wide. The lower bound of 1 keeps the width above zero when there
                // are more columns than pixels.
                list_->setGridSize(QSize(std::max(list_->viewport()->width() / columns_, 1),
                                         QFontMetrics(list_->font()).height() + 2));
            } else {
                list_->setFlow(QListView::TopToBottom);
                list_->setWrapping(false);
                // An empty size switches the grid off, so items take their own sizes again.
                list_->setGridSize(QSize());
            }
            break;
        case P::MultiSelect:
            multiSelect_ = v != 0;
            ApplySelectionMode();
            break;
        case P::ExtendedSelect:
            extendedSelect_ = v != 0;
            ApplySelectionMode();
            break;
        case P::TabWidth: tabWidth_ = v; break;
        case P::Selected:
            CheckIndex(v);
            // ItemIndex is read from the current row, so selecting an item in single selection has
            // to move that row too.
            if (ops.I(1) != 0 && !multiSelect_) list_->setCurrentRow(v);
            else list_->item(v)->setSelected(ops.I(1) != 0);
            break;
        // Zero and negative heights are ignored and the previous one stays.
        case P::ItemHeight: itemHeight_ = v > 0 ? v : itemHeight_; break;
        case P::BorderStyle:
            borderStyle_ = uint8_t(v);
            list_->setFrameShape(v == 0 ? QFrame::NoFrame : QFrame::StyledPanel);
            break;
        case P::TopIndex:
            if (v >= 0 && v < list_->count()) list_->scrollToItem(list_->item(v), QAbstractItemView::PositionAtTop);
            break;
        case P::LoadFromFile: {
            // The file is read before the list is touched, so if LoadLines throws, the old items
            // remain.
            QStringList items = LoadLines(ops.S(0));
            if (sorted_) SortItems(items);
            SetItems(items);
            break;
        }
        case P::SaveToFile: SaveLines(ops.S(0), Items()); break;
        default: WidgetComponent::Apply(rt, p, ops); break;
    }
}

void ListControl::Read(Runtime& rt, const PropertyInfo& p, const Operands& args, ReadResult& out) {
    switch (p.id) {
        case P::ItemIndex: {
            // With multiple selection, the item with the focus.
            int row = list_->currentRow();
            // In single selection a row can be current without being selected; if row 2 has the
            // focus but is not selected, the answer is -1.
            if (!multiSelect_ && (row < 0 || !list_->item(row)->isSelected())) row = -1;
            out.Number(row);
            break;
        }
        case P::ItemCount: out.Number(list_->count()); break;
        case P::Item:
            CheckIndex(args.I(0));
            out.Text(FromQt(list_->item(args.I(0))->text()));
            break;
        case P::Columns: out.Number(columns_); break;
        case P::Sorted: out.Number(sorted_ ? 1 : 0); break;
        case P::MultiSelect: out.Number(multiSelect_ ? 1 : 0); break;
        case P::ExtendedSelect: out.Number(extendedSelect_ ? 1 : 0); break;
        case P::TabWidth: out.Number(tabWidth_); break;
        case P::Selected:
            CheckIndex(args.I(0));
            out.Number(list_->item(args.I(0))->isSelected() ? 1 : 0);
            break;
        case P::ItemHeight: out.Number(itemHeight_); break;
        case P::BorderStyle: out.Number(borderStyle_); break;
        case P::TopIndex: {
            // Takes the item just inside the view's top left corner; with nothing there, as in an
            // empty list, the answer is 0.
            QListWidgetItem* top = list_->itemAt(2, 2);
            out.Number(top ? list_->row(top) : 0);
            break;
        }
        // Without multiple selection there is no selection count.
        case P::SelCount: out.Number(multiSelect_ ? double(list_->selectedItems().size()) : -1.0); break;
        case P::TextHeight: out.Number(QFontMetrics(list_->font()).height()); break;
        case P::TextWidth: out.Number(QFontMetrics(list_->font()).horizontalAdvance(ToQt(args.S(0)))); break;
        default: WidgetComponent::Read(rt, p, args, out); break;
    }
}

namespace {

class ListBox : public ListControl, public OwnerDrawSurface, public CanvasHost {
public:
    explicit ListBox(QtPlatform& p) : ListControl(p, kClsListBox), canvas_(p, *this, &font_) {
        // The list is the delegate's parent and destroys it; setItemDelegate by itself takes no
        // ownership.
        delegate_ = new OwnerDrawDelegate(list_);
        delegate_->draw = [this](QPainter* painter, const QStyleOptionViewItem& o, int row) {
            return DrawItem(painter, o, row);
        };
        delegate_->height = [this](int row) { return ItemHeightOf(row); };
        list_->setItemDelegate(delegate_);
        // A removed item's height goes with it (its address may be reused).
        QObject::connect(list_->model(), &QAbstractItemModel::rowsAboutToBeRemoved, delegate_,
                         [this](const QModelIndex&, int first, int last) {
                             // The signal comes before the rows go, so item(i) still finds the
                             // items whose heights are dropped.
                             for (int i = first; i <= last; ++i) measured_.erase(list_->item(i));
                         });
        // Clearing the list resets the model without announcing single rows, so all heights are
        // dropped at once.
        QObject::connect(list_->model(), &QAbstractItemModel::modelAboutToBeReset, delegate_,
                         [this] { measured_.clear(); });
    }

    // The model outlives the members its connections use.
    ~ListBox() override { QObject::disconnect(list_->model(), nullptr, delegate_, nullptr); }

    Canvas& HostCanvas() override { return canvas_; }

    void Apply(Runtime& rt, const PropertyInfo& p, const Operands& ops) override {
        if (canvas_.Apply(rt, p, ops)) return;
        switch (p.id) {
            case P::Style:
                // A value that is no known style counts as standard: 3 and -1 both give 0.
                style_ = uint8_t(ops.I(0)) <= 2 ? uint8_t(ops.I(0)) : 0;
                Relayout();
                break;
            case P::ItemHeight:
                // The base class stores the new height first, because Relayout has every height
                // worked out again from it.
                ListControl::Apply(rt, p, ops);
                Relayout();
                break;
            default: ListControl::Apply(rt, p, ops); break;
        }
    }
    void Read(Runtime& rt, const PropertyInfo& p, const Operands& args, ReadResult& out) override {
        if (canvas_.Read(rt, p, args, out)) return;
        if (p.id == P::Style) out.Number(style_);
        else ListControl::Read(rt, p, args, out);
    }

private:
    // Owner-draw items: the handler draws each one; without a handler the
    // list draws its texts.
    bool DrawItem(QPainter* painter, const QStyleOptionViewItem& o, int row) {
        int32_t address = HandlerOf(Event::DrawItem);
        // Answering false makes the delegate paint the item in Qt's usual way.
        if (style_ == 0 || address <= 0 || !Active()) return false;
        const bool selected = o.state & QStyle::State_Selected;
        QColor back = list_->palette().color(selected ? QPalette::Highlight : QPalette::Base);
        // The picture is as large as the viewport, so the item's rectangle has the same
        // coordinates in both.
        OwnerDrawSurface::DrawItem(Rt(), painter, o.rect, list_->viewport()->size(), back, [&] {
            // Argument 1 is 0 for a selected item and 1 for any other. Rectangle object 50 has
            // been filled by the time this runs.
            HandlerCall(Rt()).Number(0, row).Number(1, selected ? 0 : 1).Object(2, kClsRect, 50).Sender(3, *this)
                .Run(address);
        });
        return true;
    }

    // Fixed owner-draw items are ItemHeight high; variable ones as high as
    // OnMeasureItem says, asked once per item.
    int ItemHeightOf(int row) {
        // -1 tells the delegate to keep the height Qt works out.
        if (style_ == 0) return -1;
        if (style_ == 1) return itemHeight_;
        QListWidgetItem* item = list_->item(row);
        if (!item) return itemHeight_;
        // Heights are kept by item and not by row, so they stay with their items when an insertion
        // or removal shifts the rows.
        if (auto known = measured_.find(item); known != measured_.end()) return known->second;
        int h = Active() ? MeasureItem(Rt(), *this, row, itemHeight_) : itemHeight_;
        measured_[item] = h;
        return h;
    }

    // The heights must go first: the new layout asks the delegate for sizes, and ItemHeightOf
    // would answer with the old ones.
    void Relayout() {
        measured_.clear();
        list_->doItemsLayout();
        list_->viewport()->update();
    }

    uint8_t style_ = 0;  // 0 standard, 1 owner-draw fixed, 2 owner-draw variable
    Canvas canvas_;
    OwnerDrawDelegate* delegate_;
    std::map<const QListWidgetItem*, int> measured_;  // heights OnMeasureItem gave
};

} // namespace

std::unique_ptr<Component> MakeListBox(QtPlatform& p) { return std::make_unique<ListBox>(p); }

} // namespace tarn
