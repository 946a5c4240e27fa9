// Automation objects (class 84) and automation containers (class 86) over
// D-Bus, the desktop's late-bound automation bus. A program identifier
// names a service on the session bus, optionally followed by an object path
// (from the first '/') and an interface (after '#'):
//   org.example.Editor                          path /org/example/Editor
//   org.example.Editor/documents/1#org.example.Document
// Methods are called with Invoke, properties go through the standard
// properties interface.
#include "engine/errors.h"
#include "engine/objects/qt/controls.h"
#include "engine/runtime.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDomDocument>
#include <QFrame>

#include <cmath>
#include <optional>

namespace tarn {

namespace {

// Carries statements and property reads on automation objects over the session bus as blocking
// calls. Automation holds the state, an optional Server: Create fills it from a parsed identifier
// once the service is found running, and the calls that need it go through Need, which throws
// while it is empty. Argument and Result convert values on the way out and back. OleObject and
// OleContainer each embed one Automation and map property ids to its methods; AutomationOf reaches
// it from a plain Component, so that one object can pass its server to another.
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// The address of one remote object. The interface may be empty, when an identifier gives a path
// without '#' or when the object came from GetObjectProperty; calls then name only the member.
struct Server {
    QString service, path, interface;
};

// The server an identifier names; nothing for a malformed identifier or a
// class identifier (there is no class registry to convert it).
std::optional<Server> ParseIdentifier(const std::string& text) {
    QString id = ToQt(text).trimmed();
    if (id.isEmpty() || id.startsWith('{')) return std::nullopt;
    Server s;
    // The interface is cut off first, so the search for '/' sees only service and path.
    // "a.b/c#d.e" gives interface "d.e", service "a.b" and path "/c".
    int hash = id.indexOf('#');
    if (hash >= 0) {
        s.interface = id.mid(hash + 1);
        id = id.left(hash);
    }
    int slash = id.indexOf('/');
    s.service = slash >= 0 ? id.left(slash) : id;
    // The dots are replaced in a copy, because the service name itself must keep them: "a.b" stays
    // the service and "/a/b" becomes the path.
    s.path = slash >= 0 ? id.mid(slash) : "/" + QString(s.service).replace('.', '/');
    // The service name serves as the interface only when the path was derived too; an explicit
    // path may lead to an object of another kind, so its interface stays empty.
    if (s.interface.isEmpty() && slash < 0) s.interface = s.service;
    // QDBusObjectPath empties a path that breaks the D-Bus syntax, such as one with a doubled
    // slash, so the test for a leading '/' also rejects malformed paths.
    if (s.service.isEmpty() || !QDBusObjectPath(s.path).path().startsWith('/')) return std::nullopt;
    return s;
}

// The service is there when the session bus exists and the name is owned.
bool Reachable(const Server& s) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return false;
    // Asks for a current owner only: a service the bus could start on demand but that is not
    // running counts as absent.
    QDBusReply<bool> owned = bus.interface()->isServiceRegistered(s.service);
    return owned.isValid() && owned.value();
}

// Joins the caller's text with the bus's own error message, as in "Cannot set Title: ...".
[[noreturn]] void CallFailed(const QString& what, const QDBusMessage& reply) {
    ThrowError(ErrorKind::Platform, FromQt(what + ": " + reply.errorMessage()));
}

// The D-Bus type follows from the value, not from what the member declares: 2.5 is sent as a
// double, but 3.0 as the 32-bit integer 3.
QVariant Argument(const Value& v) {
    if (v.isText) return ToQt(v.s);
    if (std::isfinite(v.n) && v.n != std::trunc(v.n)) return v.n;
    double t = std::trunc(v.n);
    // Whole numbers outside the 32-bit range become 0, as do infinities and NaN, which fail the
    // comparisons; 3000000000 is therefore sent as 0.
    return int32_t(t >= -2147483648.0 && t <= 2147483647.0 ? t : 0);
}

// Converts one reply value to a number or a text. A reply without values arrives as an invalid
// QVariant and falls through to the default case, giving 0.
void Result(const QVariant& value, ReadResult& out) {
    QVariant v = value;
    // The standard Get call returns its value wrapped in a variant, so one layer is removed before
    // the type is examined.
    if (v.canConvert<QDBusVariant>() && v.userType() == qMetaTypeId<QDBusVariant>()) v = v.value<QDBusVariant>().variant();
    switch (v.typeId()) {
        // True is reported as -1, the same value a successful CreateObject read gives.
        case QMetaType::Bool: out.Number(v.toBool() ? -1 : 0); break;
        case QMetaType::UChar:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Float:
        case QMetaType::Double: out.Number(v.toDouble()); break;
        case QMetaType::QString: out.Text(FromQt(v.toString())); break;
        default:
            // The type id of an object path is assigned at run time, so it cannot be a case label.
            // 64-bit integers, lists and maps also reach this branch and give 0.
            if (v.userType() == qMetaTypeId<QDBusObjectPath>()) out.Text(FromQt(v.value<QDBusObjectPath>().path()));
            else out.Number(0);  // other types are not converted
            break;
    }
}

// The late-bound calls shared by both classes.
class Automation {
public:
    // Makes nothing on the remote side; it only checks the service and remembers its address. The
    // old server is dropped first, so after a failure the object refers to none.
    bool Create(const std::string& id) {
        server_.reset();
        auto s = ParseIdentifier(id);
        if (!s || !Reachable(*s)) return false;
        server_ = *s;
        return true;
    }
    void Release() { server_.reset(); }
    const std::optional<Server>& Get() const { return server_; }
    // Stores an address as given, without the check for a running service that Create makes.
    void Set(std::optional<Server> s) { server_ = std::move(s); }

    // The reference points into server_, so it must not be used after Create, Set or Release.
    const Server& Need() const {
        if (!server_) ThrowError(ErrorKind::Platform, "Variant does not reference an automation object");
        return *server_;
    }

    // Waits up to 10000 milliseconds without running the event loop, so windows do not react
    // meanwhile. Failures and timeouts come back as an ErrorMessage reply, not as an exception;
    // the callers have to check the type.
    QDBusMessage Call(const Server& s, const QString& interface, const QString& member, const QList<QVariant>& args) const {
        QDBusMessage m = QDBusMessage::createMethodCall(s.service, s.path, interface, member);
        m.setArguments(args);
        return QDBusConnection::sessionBus().call(m, QDBus::Block, 10000);
    }

    void Invoke(const Operands& ops) {
        const Server& s = Need();
        QString member = ToQt(ops.S(0));
        QList<QVariant> args;
        for (const Value& v : ops.list) args.push_back(Argument(v));
        // An assignment. RunObjectStatement appended the value last: with the member name in slot
        // 0 and the value in slot 1, count is 2 and index 1 is taken. Set expects a variant, hence
        // the extra wrapping.
        if (ops.put) {
            QDBusMessage r = Call(s, kProperties, "Set",
                                  {s.interface, member, QVariant::fromValue(QDBusVariant(Argument(ops.v[ops.count - 1])))});
            if (r.type() == QDBusMessage::ErrorMessage) CallFailed("Cannot set " + member, r);
            return;
        }
        QDBusMessage r = Call(s, s.interface, member, args);
        if (r.type() == QDBusMessage::ErrorMessage) CallFailed("Cannot call " + member, r);
    }

    void Get(const Operands& args, ReadResult& out) {
        const Server& s = Need();
        QString member = ToQt(args.S(0));
        // D-Bus properties take no arguments, so only a bare name is tried as a property. An error
        // here is not reported; the name is then called as a method, and only that call's error
        // reaches the program. A read can thus wait for two timeouts.
        if (args.list.empty()) {
            QDBusMessage r = Call(s, kProperties, "Get", {s.interface, member});
            if (r.type() != QDBusMessage::ErrorMessage) {
                Result(r.arguments().value(0), out);
                return;
            }
        }
        // Not a property (or with arguments): the method's first result.
        QList<QVariant> list;
        for (const Value& v : args.list) list.push_back(Argument(v));
        QDBusMessage r = Call(s, s.interface, member, list);
        if (r.type() == QDBusMessage::ErrorMessage) CallFailed("Cannot get " + member, r);
        Result(r.arguments().value(0), out);
    }

    // The member's position among the interface's methods and properties
    // (from 1), or -1.
    int32_t DispId(const std::string& name) const {
        // Numbers the members in the order of the service's introspection XML. No server, a failed
        // call, unreadable XML and an unknown name all give -1 rather than an error.
        if (!server_) return -1;
        QDBusMessage r = Call(*server_, "org.freedesktop.DBus.Introspectable", "Introspect", {});
        if (r.type() == QDBusMessage::ErrorMessage) return -1;
        QDomDocument doc;
        if (!doc.setContent(r.arguments().value(0).toString())) return -1;
        int32_t id = 0;
        QDomNodeList interfaces = doc.documentElement().elementsByTagName("interface");
        for (int i = 0; i < interfaces.size(); ++i) {
            QDomElement in = interfaces.at(i).toElement();
            // With no interface set, none is skipped and the numbering runs on from one interface
            // to the next.
            if (!server_->interface.isEmpty() && in.attribute("name") != server_->interface) continue;
            for (QDomElement m = in.firstChildElement(); !m.isNull(); m = m.nextSiblingElement()) {
                // Signals and annotations take no number: for method Open, signal Changed and
                // property Title, Title is 2.
                if (m.tagName() != "method" && m.tagName() != "property") continue;
                ++id;
                // Case is ignored here, while Invoke and Get send the name exactly as written. The
                // first match wins.
                if (m.attribute("name").compare(ToQt(name), Qt::CaseInsensitive) == 0) return id;
            }
        }
        return -1;
    }

private:
    std::optional<Server> server_;
};

// Declared ahead because OleObject uses it, while its body needs both classes complete.
Automation* AutomationOf(Component* c);

class OleObject : public Component {
public:
    OleObject() : Component(kClsOleObject) {}
    Automation automation;

    void Apply(Runtime& rt, const PropertyInfo& p, const Operands& ops) override {
        switch (p.id) {
            case P::CreateObject:
            case P::GetActiveObject:
                // A statement has no result to report failure with, so it throws; the read form of
                // the same code answers 0 instead.
                if (!automation.Create(ops.S(0)))
                    ThrowError(ErrorKind::Platform, "Invalid class string \"" + ops.S(0) + "\"");
                break;
            case P::CreateRemoteObject:
                ThrowError(ErrorKind::Platform, "Cannot create \"" + ops.S(1) + "\" on " + ops.S(0) +
                                                    ": servers on other machines are not reachable");
            case P::Invoke: automation.Invoke(ops); break;
            case P::Release: automation.Release(); break;
            case P::DispId: break;  // evaluated and discarded
            case P::SetObjectProperty: {
                // The object's own server is checked before the operand, so with both missing the
                // error concerns this object.
                const Server& s = automation.Need();
                Automation* other = AutomationOf(ops.obj.object);
                if (!other) ThrowError(ErrorKind::Platform, "Variant does not reference an automation object");
                // Only the path is sent, not the service name, so the receiver has to know which
                // service the path belongs to.
                QDBusObjectPath path(other->Need().path);
                QDBusMessage r = automation.Call(s, kProperties, "Set",
                                                 {s.interface, ToQt(ops.S(0)), QVariant::fromValue(QDBusVariant(QVariant::fromValue(path)))});
                if (r.type() == QDBusMessage::ErrorMessage) CallFailed("Cannot set " + ToQt(ops.S(0)), r);
                break;
            }
            case P::GetObjectProperty: {
                Automation* other = AutomationOf(ops.obj.object);
                if (!other) ThrowError(ErrorKind::Platform, "Variant does not reference an automation object");
                // The property is read from the operand's server, and the result becomes this
                // object's server; whatever it referred to before is replaced.
                const Server& s = other->Need();
                QDBusMessage r = automation.Call(s, kProperties, "Get", {s.interface, ToQt(ops.S(0))});
                if (r.type() == QDBusMessage::ErrorMessage) CallFailed("Cannot get " + ToQt(ops.S(0)), r);
                QVariant v = r.arguments().value(0).value<QDBusVariant>().variant();
                // An empty reply also ends here, since its variant holds no value; the present
                // server is kept when this throws.
                if (v.userType() != qMetaTypeId<QDBusObjectPath>())
                    ThrowError(ErrorKind::Platform, "The member " + ops.S(0) + " holds no object");
                // The new address is complete before Set replaces the old one, so an object may
                // fetch a property of its own into itself.
                automation.Set(Server{s.service, v.value<QDBusObjectPath>().path(), QString()});
                break;
            }
            case P::AttachContainer: {
                Automation* other = AutomationOf(ops.obj.object);
                // Copies the address, so a later Close of the container does not affect this
                // object. An operand that is no automation object clears the reference without an
                // error.
                automation.Set(other ? other->Get() : std::nullopt);
                break;
            }
            default: Component::Apply(rt, p, ops); break;
        }
    }

    void Read(Runtime& rt, const PropertyInfo& p, const Operands& args, ReadResult& out) override {
        switch (p.id) {
            case P::CreateObject:
            // Reading has the same effect as the statement: it replaces the server, and a failed
            // attempt leaves none.
            case P::GetActiveObject: out.Number(automation.Create(args.S(0)) ? -1 : 0); break;
            case P::CreateRemoteObject: out.Number(0); break;
            case P::Invoke: automation.Get(args, out); break;
            case P::DispId: out.Number(automation.DispId(args.S(0))); break;
            default: Component::Read(rt, p, args, out); break;
        }
    }
};

// A container has no embedded documents on this desktop: it keeps its
// settings, and its server is made as for an automation object.
class OleContainer : public WidgetComponent {
public:
    explicit OleContainer(QtPlatform& p) : WidgetComponent(p, kClsOleContainer, new QFrame, 185, 105) {
        static_cast<QFrame*>(widget_.data())->setFrameShape(QFrame::StyledPanel);
    }
    Automation automation;

    void Apply(Runtime& rt, const PropertyInfo& p, const Operands& ops) override {
        switch (p.id) {
            case P::CreateObject:
                if (!automation.Create(ops.S(0)))
                    ThrowError(ErrorKind::Platform, "Invalid class string \"" + ops.S(0) + "\"");
                break;
            case P::Invoke: automation.Invoke(ops); break;
            // Only forgets the address; nothing is sent to the service.
            case P::Close: automation.Release(); break;
            // Accepted without effect, and listed so that they do not reach WidgetComponent.
            case P::Show:
            case P::Copy:
            case P::Paste:
            case P::UpdateObject: break;
            // This and the four settings below are only stored for reading back; they change
            // neither the frame nor the calls.
            case P::ContainerSetting: setting_ = ops.I(0); break;
            case P::SizeMode: sizeMode_ = ops.I(0); break;
            case P::AutoShow: autoShow_ = ops.I(0); break;
            case P::AllowInPlace: allowInPlace_ = ops.I(0); break;
            case P::ContainerValue: value_ = ops.I(0); break;
            default: WidgetComponent::Apply(rt, p, ops); break;
        }
    }

    void Read(Runtime& rt, const PropertyInfo& p, const Operands& args, ReadResult& out) override {
        switch (p.id) {
            case P::CreateObject: out.Number(automation.Create(args.S(0)) ? -1 : 0); break;
            case P::Invoke: automation.Get(args, out); break;
            case P::ContainerSetting: out.Number(setting_); break;
            case P::SizeMode: out.Number(sizeMode_); break;
            // 1 while a server is set, otherwise 0; the service is not asked whether it still
            // runs.
            case P::ContainerState: out.Number(automation.Get() ? 1 : 0); break;
            case P::AutoShow: out.Number(autoShow_); break;
            case P::AllowInPlace: out.Number(allowInPlace_); break;
            case P::ContainerValue: out.Number(value_); break;
            default: WidgetComponent::Read(rt, p, args, out); break;
        }
    }

private:
    int32_t setting_ = 0, sizeMode_ = 0, autoShow_ = 1, allowInPlace_ = 1, value_ = 0;
};

// dynamic_cast gives null for a null pointer, so an operand without an object needs no test of its
// own.
Automation* AutomationOf(Component* c) {
    if (auto* o = dynamic_cast<OleObject*>(c)) return &o->automation;
    if (auto* o = dynamic_cast<OleContainer*>(c)) return &o->automation;
    return nullptr;
}

} // namespace

// The platform goes unused because an automation object has no widget.
std::unique_ptr<Component> MakeOleObject(QtPlatform&) { return std::make_unique<OleObject>(); }
std::unique_ptr<Component> MakeOleContainer(QtPlatform& p) { return std::make_unique<OleContainer>(p); }

} // namespace tarn
