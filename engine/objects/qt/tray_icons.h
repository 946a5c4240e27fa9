// Notification-area icons: the records that programs hand to the shell's
// notification-icon routine, shown with QSystemTrayIcon. An icon is known by
// its window handle and identifier; its mouse events become the record's
// callback message, posted to that window (wParam the identifier, lParam the
// mouse message).
#pragma once

#include <QObject>
#include <QSystemTrayIcon>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace tarn {

class QtPlatform;

class TrayIcons {
public:
    explicit TrayIcons(QtPlatform& platform) : platform_(platform) {}
    ~TrayIcons();

    // The request (0 add, 1 modify, 2 delete) for the record: 1 done, 0 not.
    int32_t Request(int32_t message, const uint8_t* record, size_t size);
    // The shown icon of (window, identifier), or null (for tests).
    QSystemTrayIcon* Find(int32_t window, int32_t identifier) const;
    // Whether a notification area is there: the desktop's answer, unless a
    // test stands in for it.
    void SetAvailability(std::function<bool()> available) { available_ = std::move(available); }

private:
    struct Shown {
        std::unique_ptr<QSystemTrayIcon> icon;
        int32_t callbackMessage = 0;
        bool notifies = false;
    };
    using Key = std::pair<int32_t, int32_t>;

    bool Update(Shown& shown, const uint8_t* record, bool adding);
    void Activated(Key key, QSystemTrayIcon::ActivationReason reason);

    QtPlatform& platform_;
    std::map<Key, Shown> shown_;
    std::function<bool()> available_ = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
};

} // namespace tarn
