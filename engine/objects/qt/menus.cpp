// Menu bars (class 36), menu entries (37) and popup menus (38).
#include "engine/errors.h"
#include "engine/objects/events.h"
#include "engine/objects/qt/controls.h"
#include "engine/runtime.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>

namespace tarn {

namespace {

[[noreturn]] void MenuError(const char* message) { ThrowError(ErrorKind::Platform, message); }

class MenuEntry;

// What holds menu entries: a menu bar, an entry's drop-down, a popup menu.
class MenuNode {
public:
    virtual ~MenuNode() = default;
    size_t Count() const { return items_.size(); }
    // Answers -1 for an entry that is not here, null included. Remove turns that into an error,
    // Move ignores it, and MenuIndex reports it.
    int32_t IndexOf(const MenuEntry* entry) const {
        auto it = std::find(items_.begin(), items_.end(), entry);
        return it == items_.end() ? -1 : int32_t(it - items_.begin());
    }
    void Insert(int32_t position, MenuEntry* entry);
    void Remove(MenuEntry* entry);
    void Delete(int32_t position);
    void Move(MenuEntry* entry, int32_t position);

    void UncheckRadioSiblings(MenuEntry* checked);

    // Applies the entry operations every holder shares.
    bool ApplyEntries(const PropertyInfo& p, const Operands& ops);

protected:
    // Shows the entries, in order, in the Qt menu.
    virtual void Rebuild() = 0;
    // The entry this node is, for the entries that hold entries.
    virtual const MenuEntry* AsEntry() const { return nullptr; }
    // In display order. The node does not own the entries: Delete detaches an entry without
    // destroying it. An entry in this list has its owner pointing back here; Insert and Delete
    // change both together.
    std::vector<MenuEntry*> items_;
};

// Is an item of its owner's menu and can hold entries itself. action_ is what the owner's menu
// shows; menu_ is the drop-down, created when the first entry goes in.
class MenuEntry : public Component, public MenuNode {
public:
    explicit MenuEntry(QtPlatform& p) : Component(kClsMenuItem), platform_(p), action_(new QAction()) {
        QObject::connect(action_.get(), &QAction::triggered, [this] {
            // Qt flips a checkable action before it reports the click. The program's value is put
            // back before the handler runs, so a checked entry stays checked until the program
            // changes it.
            action_->setChecked(checked_);  // a click does not check the entry by itself
            // A disabled entry reports no clicks.
            if (!action_->isSeparator() && action_->isEnabled()) FireEvent(platform_.Rt(), *this, Event::Click);
        });
        QObject::connect(action_.get(), &QAction::hovered, [this] {
            if (!hint_.empty()) FireHint(platform_.Rt(), hint_);
        });
    }
    ~MenuEntry() override {
        // The action lets go of the drop-down before that is destroyed, so it never points to a
        // dead menu.
        action_->setMenu<QMenu*>(nullptr);
        menu_.reset();
    }

    QAction* Action() const { return action_.get(); }
    // The holder this entry is in, or null. Insert refuses an entry that has one, so it must be
    // cleared whenever the entry leaves a menu.
    MenuNode* owner = nullptr;

    void Apply(Runtime& rt, const PropertyInfo& p, const Operands& ops) override {
        // Operations on held entries come first and act on this entry's own drop-down; the
        // properties below concern the entry itself.
        if (ApplyEntries(p, ops)) return;
        switch (p.id) {
            case P::Caption:
                caption_ = ops.S(0);
                // A caption of a single dash makes the entry a separator; another caption later
                // makes it an ordinary entry again.
                action_->setSeparator(caption_ == "-");
                action_->setText(ToQt(caption_));
                break;
            case P::Enabled: action_->setEnabled(ops.I(0) != 0); break;
            case P::Visible: action_->setVisible(ops.I(0) != 0); break;
            case P::RadioItem: radio_ = ops.I(0) != 0; break;
            case P::Checked: SetChecked(ops.I(0) != 0); break;
            // Portable text has the same form in every language, such as Ctrl+S, and Read answers
            // in that form too.
            case P::ShortCut: action_->setShortcut(QKeySequence::fromString(ToQt(ops.S(0)), QKeySequence::PortableText)); break;
            case P::Hint:
                hint_ = ops.S(0);
                action_->setStatusTip(ToQt(hint_));
                break;
            case P::MenuIndex:
                // The position belongs to the holder's list, so an entry that is in no menu
                // ignores the statement.
                if (owner) owner->Move(this, ops.I(0));
                break;
            default: Component::Apply(rt, p, ops); break;
        }
    }

    void Read(Runtime& rt, const PropertyInfo& p, const Operands& args, ReadResult& out) override {
        switch (p.id) {
            case P::Caption: out.Text(caption_); break;
            case P::Enabled: out.Number(action_->isEnabled() ? 1 : 0); break;
            case P::Visible: out.Number(action_->isVisible() ? 1 : 0); break;
            case P::RadioItem: out.Number(radio_ ? 1 : 0); break;
            case P::Checked: out.Number(checked_ ? 1 : 0); break;
            case P::ShortCut: out.Text(FromQt(action_->shortcut().toString(QKeySequence::PortableText))); break;
            // Without a drop-down the answer is 0, and no handle is used up for it.
            case P::Handle: out.Number(menu_ ? MenuHandle() : 0); break;
            case P::Hint: out.Text(hint_); break;
            case P::Command: out.Number(Tag() + 1); break;
            case P::Count: out.Number(double(Count())); break;
            case P::MenuIndex: out.Number(owner ? owner->IndexOf(this) : -1); break;
            default: Component::Read(rt, p, args, out); break;
        }
    }

    // The action is made checkable first, since only then can it show a mark. Checking a radio
    // entry has its holder uncheck the others through this same method; those calls pass false, so
    // they stop there and do not come back.
    void SetChecked(bool on) {
        checked_ = on;
        action_->setCheckable(on || radio_);
        action_->setChecked(on);
        if (on && radio_ && owner) owner->UncheckRadioSiblings(this);
    }
    bool Radio() const { return radio_; }

protected:
    void Rebuild() override {
        // An entry that has lost its last sub-entry becomes a plain command again. The QMenu
        // object is kept for later entries.
        if (items_.empty()) {
            action_->setMenu<QMenu*>(nullptr);
            return;
        }
        if (!menu_) menu_ = std::make_unique<QMenu>();
        // Each action belongs to its MenuEntry and not to the menu, so clearing takes the actions
        // out without destroying them and they can be added again in the new order.
        menu_->clear();
        for (MenuEntry* e : items_) menu_->addAction(e->Action());
        action_->setMenu(menu_.get());
    }
    const MenuEntry* AsEntry() const override { return this; }

public:
    // True when `entry` is this entry or one of its entries at any depth.
    bool IsOrContains(const MenuEntry* entry) const {
        // Insert uses this to keep entries from forming a loop, and the recursion ends only
        // because there are none.
        if (entry == this) return true;
        for (const MenuEntry* e : items_)
            if (e->IsOrContains(entry)) return true;
        return false;
    }

private:
    int32_t MenuHandle() {
        // The handle is made at the first request and then kept, so later reads give the same
        // number; 0 means none yet.
        if (menuHandle_ == 0) menuHandle_ = platform_.NewHandle(this);
        return menuHandle_;
    }

    QtPlatform& platform_;
    std::unique_ptr<QAction> action_;
    std::unique_ptr<QMenu> menu_;
    std::string caption_;
    std::string hint_;
    bool checked_ = false;
    bool radio_ = false;
    int32_t menuHandle_ = 0;
};

void MenuNode::Insert(int32_t position, MenuEntry* entry) {
    // ApplyEntries passes null when the operand is not a menu entry; such an insertion does
    // nothing.
    if (!entry) return;
    // A position equal to the count appends. The checks come before any change, so a refused
    // insertion leaves the menu as it was.
    if (position < 0 || size_t(position) > items_.size()) MenuError("Menu index out of range");
    // An entry belongs to one menu at a time, and never to itself.
    const MenuEntry* self = AsEntry();
    // If A holds B, putting A into B fails: here self is B, and A contains it. Putting an entry
    // into itself fails the same way.
    if (entry->owner || (self && entry->IsOrContains(self))) MenuError("Menu inserted twice");
    items_.insert(items_.begin() + position, entry);
    entry->owner = this;
    // Comes last, because it fills the Qt menu from items_.
    Rebuild();
}

void MenuNode::Remove(MenuEntry* entry) {
    int32_t i = IndexOf(entry);
    if (i < 0) MenuError("Sub-menu is not in menu");
    Delete(i);
}

void MenuNode::Delete(int32_t position) {
    if (position < 0 || size_t(position) >= items_.size()) MenuError("Menu index out of range");
    // The link back is cleared while the list still has the pointer. From then on the entry can be
    // inserted into another menu.
    items_[size_t(position)]->owner = nullptr;
    items_.erase(items_.begin() + position);
    Rebuild();
}

void MenuNode::Move(MenuEntry* entry, int32_t position) {
    int32_t from = IndexOf(entry);
    if (from < 0) return;
    items_.erase(items_.begin() + from);
    // Unlike Insert, this limits the position instead of reporting an error, and does so after the
    // entry is taken out: with A, B, C, moving A to 5 leaves two entries, limits 5 to 2 and gives
    // B, C, A. A negative position means the front.
    size_t to = position < 0 ? 0 : std::min(size_t(position), items_.size());
    items_.insert(items_.begin() + std::ptrdiff_t(to), entry);
    Rebuild();
}

// All radio entries of one holder form a single group; separators do not divide it.
void MenuNode::UncheckRadioSiblings(MenuEntry* checked) {
    for (MenuEntry* e : items_)
        if (e != checked && e->Radio()) e->SetChecked(false);
}

bool MenuNode::ApplyEntries(const PropertyInfo& p, const Operands& ops) {
    // The class number is checked first because the static cast has no check of its own.
    auto* entry = ops.obj.cls == kClsMenuItem ? static_cast<MenuEntry*>(ops.obj.object) : nullptr;
    switch (p.id) {
        case P::AddItems: Insert(int32_t(items_.size()), entry); return true;
        case P::InsertItem: Insert(ops.I(0), entry); return true;
        case P::RemoveItems:
            // A null entry is skipped here, as Remove would report it as not in the menu.
            if (entry) Remove(entry);
            return true;
        case P::DeleteItem: Delete(ops.I(0)); return true;
        default: return false;
    }
}

class MainMenu : public Component, public MenuNode {
public:
    explicit MainMenu(QtPlatform& p) : Component(kClsMainMenu), platform_(p), bar_(new QMenuBar()) {}
    ~MainMenu() override {
        // The QPointer turns null if Qt has already destroyed the bar, for example together with a
        // parent widget, so it is not deleted twice.
        if (bar_) delete bar_.data();
    }

    void Apply(Runtime& rt, const PropertyInfo& p, const Operands& ops) override {
        if (ApplyEntries(p, ops)) return;
        if (p.id == P::AttachTo) {
            // A menu bar owned by a form becomes its menu bar; owned by
            // anything else it shows nowhere.
            if (auto* form = dynamic_cast<FormAccess*>(ops.obj.object)) form->SetMenuBar(bar_);
            return;
        }
        Component::Apply(rt, p, ops);
    }

    void Read(Runtime& rt, const PropertyInfo& p, const Operands& args, ReadResult& out) override {
        if (p.id == P::Handle) {
            // Made at the first read and kept, so the number stays the same.
            if (handle_ == 0) handle_ = platform_.NewHandle(this);
            out.Number(handle_);
        } else {
            Component::Read(rt, p, args, out);
        }
    }

protected:
    void Rebuild() override {
        bar_->clear();
        for (MenuEntry* e : items_) bar_->addAction(e->Action());
    }

private:
    QtPlatform& platform_;
    QPointer<QMenuBar> bar_;
    int32_t handle_ = 0;
};

class PopupMenu : public Component, public MenuNode, public PopupAccess {
public:
    explicit PopupMenu(QtPlatform& p) : Component(kClsPopupMenu), platform_(p) {}

    void PopupAt(QPoint at) override {
        // The event comes before the test for an empty menu, so its handler can still add the
        // entries to be shown.
        FireEvent(platform_.Rt(), *this, Event::Popup);
        if (platform_.Unattended() || platform_.Ending() || items_.empty()) return;
        QSize size = menu_.sizeHint();
        // Alignment 1 puts the menu's right edge at the point and 2 its middle; other values leave
        // the left edge there. A menu 120 wide opened at x = 300 starts at 180 or 240.
        if (alignment_ == 1) at.rx() -= size.width();
        else if (alignment_ == 2) at.rx() -= size.width() / 2;
        bool shown = true;
        ModalWait wait(platform_);
        // Connected before the menu opens, so that no closing is missed. The flag is set before
        // the wake-up, because the wait ends by looking at it.
        QMetaObject::Connection c = QObject::connect(&menu_, &QMenu::aboutToHide, [&] {
            shown = false;
            wait.Wake();
        });
        menu_.popup(at);
        // The call does not return until the menu has closed, so the program's next statement runs
        // after that.
        wait.Run([&] { return !shown; });
        // The menu lives on after this call, while the connected function refers to local
        // variables that end with it.
        QObject::disconnect(c);
    }

    void Apply(Runtime& rt, const PropertyInfo& p, const Operands& ops) override {
        if (ApplyEntries(p, ops)) return;
        switch (p.id) {
            case P::Alignment: alignment_ = uint8_t(ops.I(0)); break;
            case P::Popup: PopupAt(QPoint(ops.I(0), ops.I(1))); break;
            case P::AutoPopup: autoPopup_ = ops.I(0) != 0; break;
            case P::WindowHandle: windowHandle_ = ops.I(0); break;
            default: Component::Apply(rt, p, ops); break;
        }
    }

    void Read(Runtime& rt, const PropertyInfo& p, const Operands& args, ReadResult& out) override {
        switch (p.id) {
            case P::Alignment: out.Number(alignment_); break;
            case P::Handle:
                if (handle_ == 0) handle_ = platform_.NewHandle(this);
                out.Number(handle_);
                break;
            case P::AutoPopup: out.Number(autoPopup_ ? 1 : 0); break;
            case P::WindowHandle: out.Number(windowHandle_); break;
            default: Component::Read(rt, p, args, out); break;
        }
    }

    bool AutoPopup() const { return autoPopup_; }

protected:
    void Rebuild() override {
        menu_.clear();
        for (MenuEntry* e : items_) menu_.addAction(e->Action());
    }

private:
    QtPlatform& platform_;
    QMenu menu_;
    uint8_t alignment_ = 0;
    bool autoPopup_ = true;
    int32_t windowHandle_ = 0;
    int32_t handle_ = 0;
};

} // namespace

std::unique_ptr<Component> MakeMainMenu(QtPlatform& p) { return std::make_unique<MainMenu>(p); }
std::unique_ptr<Component> MakeMenuItem(QtPlatform& p) { return std::make_unique<MenuEntry>(p); }
std::unique_ptr<Component> MakePopupMenu(QtPlatform& p) { return std::make_unique<PopupMenu>(p); }

} // namespace tarn
