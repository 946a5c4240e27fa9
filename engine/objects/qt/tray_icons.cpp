#include "engine/objects/qt/tray_icons.h"

#include "engine/objects/qt/canvas.h"
#include "engine/objects/qt/qt_platform.h"
#include "engine/objects/system/shell_routines.h"
#include "engine/objects/system/tray_icon.h"

#include <QApplication>
#include <QStyle>

#include <cstring>

namespace tarn {

namespace {

constexpr size_t kWindowField = 4, kIdentifierField = 8, kFlagsField = 12, kMessageField = 16, kIconField = 20,
                 kTipField = 24, kTipSize = 64;

int32_t FieldOf(const uint8_t* record, size_t offset) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v |= uint32_t(record[offset + i]) << (8 * i);
    return int32_t(v);
}

// The icon shown when the record names none: the application's, else the
// style's program icon.
QIcon DefaultIcon() {
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull()) icon = QApplication::style()->standardIcon(QStyle::SP_ComputerIcon);
    return icon;
}

} // namespace

TrayIcons::~TrayIcons() = default;

QSystemTrayIcon* TrayIcons::Find(int32_t window, int32_t identifier) const {
    auto it = shown_.find({window, identifier});
    return it == shown_.end() ? nullptr : it->second.icon.get();
}

bool TrayIcons::Update(Shown& shown, const uint8_t* record, bool adding) {
    int32_t flags = FieldOf(record, kFlagsField);
    if (flags & kNotifyHasIcon) {
        int32_t handle = FieldOf(record, kIconField);
        QIcon icon;
        if (handle != 0) {
            // A handle that no icon read yielded names no icon: the request fails.
            auto& handles = Registers(platform_).iconHandles;
            auto it = handles.find(handle);
            std::shared_ptr<IconPicture> picture = it == handles.end() ? nullptr : it->second.lock();
            if (!picture) return false;
            icon = picture->icon;  // a copy: later changes of that icon do not show here
        }
        shown.icon->setIcon(icon.isNull() ? DefaultIcon() : icon);
    } else if (adding) {
        shown.icon->setIcon(DefaultIcon());
    }
    if (flags & kNotifyHasTip) {
        const char* tip = reinterpret_cast<const char*>(record + kTipField);
        shown.icon->setToolTip(ToQt(std::string(tip, strnlen(tip, kTipSize))));
    }
    if (flags & kNotifyHasMessage) {
        shown.callbackMessage = FieldOf(record, kMessageField);
        shown.notifies = true;
    }
    return true;
}

int32_t TrayIcons::Request(int32_t message, const uint8_t* record, size_t size) {
    // Without a notification area every request fails; the records stay as
    // the program wrote them.
    if (size < kTrayRecordSize || FieldOf(record, 0) != int32_t(kTrayRecordSize)) return 0;
    if (!available_()) return 0;
    Key key{FieldOf(record, kWindowField), FieldOf(record, kIdentifierField)};
    auto it = shown_.find(key);
    switch (message) {
        case kNotifyAdd: {
            if (it != shown_.end()) return 0;  // that icon is shown already
            Shown shown;
            shown.icon = std::make_unique<QSystemTrayIcon>();
            if (!Update(shown, record, true)) return 0;
            QObject::connect(shown.icon.get(), &QSystemTrayIcon::activated,
                             [this, key](QSystemTrayIcon::ActivationReason r) { Activated(key, r); });
            shown.icon->show();
            shown_.emplace(key, std::move(shown));
            return 1;
        }
        case kNotifyModify:
            if (it == shown_.end()) return 0;
            return Update(it->second, record, false) ? 1 : 0;
        case kNotifyDelete:
            if (it == shown_.end()) return 0;
            it->second.icon->hide();
            shown_.erase(it);
            return 1;
        default: return 0;
    }
}

void TrayIcons::Activated(Key key, QSystemTrayIcon::ActivationReason reason) {
    auto it = shown_.find(key);
    if (it == shown_.end() || !it->second.notifies) return;
    // A click is reported as the press and release of that button; a double
    // click as the double-click message and the release that follows it.
    int32_t first = 0, second = 0;
    switch (reason) {
        case QSystemTrayIcon::Trigger: first = kWmLButtonDown, second = kWmLButtonUp; break;
        case QSystemTrayIcon::DoubleClick: first = kWmLButtonDblClk, second = kWmLButtonUp; break;
        case QSystemTrayIcon::Context: first = kWmRButtonDown, second = kWmRButtonUp; break;
        case QSystemTrayIcon::MiddleClick: first = kWmMButtonDown, second = kWmMButtonUp; break;
        default: return;
    }
    for (int32_t mouse : {first, second}) platform_.PostMessage(key.first, it->second.callbackMessage, key.second, mouse);
}

TrayIcons& QtPlatform::Tray() {
    if (!trayIcons_) trayIcons_ = std::make_unique<TrayIcons>(*this);
    return *trayIcons_;
}

int32_t QtPlatform::NotifyIcon(int32_t message, const uint8_t* record, size_t size) {
    return Tray().Request(message, record, size);
}

} // namespace tarn
