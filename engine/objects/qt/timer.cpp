// Timers (class 49): OnTimer runs every Interval milliseconds while the
// message loop runs; Interval 0, Enabled 0 or no handler stops the timer.
#include "engine/objects/events.h"
#include "engine/objects/qt/controls.h"

#include <QTimer>

namespace tarn {

namespace {

class Timer : public Component {
public:
    explicit Timer(QtPlatform& p) : Component(kClsTimer), platform_(p) {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] { FireEvent(platform_.Rt(), *this, Event::Timer); });
    }

    void Apply(Runtime& rt, const PropertyInfo& p, const Operands& ops) override {
        switch (p.id) {
            case P::Interval: interval_ = ops.I(0); break;
            case P::Enabled: enabled_ = ops.I(0) != 0; break;
            default: Component::Apply(rt, p, ops); return;
        }
        Update();
    }

    void Read(Runtime& rt, const PropertyInfo& p, const Operands& args, ReadResult& out) override {
        switch (p.id) {
            case P::Interval: out.Number(interval_); break;
            case P::Enabled: out.Number(enabled_ ? 1 : 0); break;
            default: Component::Read(rt, p, args, out); break;
        }
    }

    bool Running() const { return timer_.isActive(); }

protected:
    void Bound(Runtime&, Event) override { Update(); }

private:
    // A change of Interval or Enabled starts the count again.
    void Update() {
        timer_.stop();
        if (enabled_ && interval_ > 0 && HandlerOf(Event::Timer) > 0) timer_.start(interval_);
    }

    QtPlatform& platform_;
    QTimer timer_;
    int32_t interval_ = 1000;
    bool enabled_ = true;
};

} // namespace

std::unique_ptr<Component> MakeTimer(QtPlatform& p) { return std::make_unique<Timer>(p); }

} // namespace tarn
