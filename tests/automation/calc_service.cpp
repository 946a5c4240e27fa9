// A small D-Bus service for the automation tests: org.tarn.TestCalc on the
// session bus the test started, with methods that show how arguments
// arrived, properties through the standard properties interface, and a
// child object. Writes the file named by its argument once it is ready.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QFile>
#include <QMap>

namespace {

// Serves both as the interface name and as the bus name that main registers.
const QString kInterface = QStringLiteral("org.tarn.TestCalc");
const QString kRoot = QStringLiteral("/org/tarn/TestCalc");

// Answers every call itself as a virtual object: handleMessage picks the reply by interface and
// member, and props_ holds a separate property map for each object path.
class Calc : public QDBusVirtualObject {
public:
    Calc() {
        // Child is stored as a QDBusObjectPath so that it travels as an object path and not as a
        // plain string.
        props_[kRoot] = {{"Name", "calc"}, {"Count", 5}, {"Child", QVariant::fromValue(QDBusObjectPath(kRoot + "/child"))}};
        props_[kRoot + "/child"] = {{"Name", "child"}};
    }

    QString introspect(const QString& path) const override {
        if (!props_.contains(path)) return {};
        return "<interface name=\"org.tarn.TestCalc\">"
               "<method name=\"Add\"/><method name=\"Signature\"/><method name=\"Concat\"/>"
               "<method name=\"IsPositive\"/><method name=\"Remember\"/><method name=\"Fail\"/>"
               "<property name=\"Name\" type=\"s\" access=\"readwrite\"/>"
               "<property name=\"Count\" type=\"i\" access=\"read\"/></interface>";
    }

    bool handleMessage(const QDBusMessage& m, const QDBusConnection& bus) override {
        // The subscript creates an empty map for a path not seen before, so a Get there finds no
        // property and is answered with UnknownProperty.
        auto& props = props_[m.path()];
        const QList<QVariant> a = m.arguments();
        auto reply = [&](const QVariant& v) { bus.send(m.createReply(v)); };
        auto fail = [&](const QString& name, const QString& text) { bus.send(m.createErrorReply(name, text)); };
        if (m.interface() == "org.freedesktop.DBus.Introspectable") {
            reply("<node>" + introspect(m.path()) + "</node>");
            return true;
        }
        if (m.interface() == "org.freedesktop.DBus.Properties") {
            // Get and Set carry the interface name first and the property name second. value()
            // gives an invalid QVariant for a missing argument, so a short call does not index
            // past the list.
            const QString name = a.value(1).toString();
            if (m.member() == "Get") {
                if (!props.contains(name)) fail("org.freedesktop.DBus.Error.UnknownProperty", "no property " + name);
                else reply(QVariant::fromValue(QDBusVariant(props[name])));
            } else if (m.member() == "Set") {
                props[name] = a.value(2).value<QDBusVariant>().variant();
                bus.send(m.createReply());
            } else {
                fail("org.freedesktop.DBus.Error.UnknownMethod", "no such method");
            }
            return true;
        }
        const QString member = m.member();
        // Replies with the type string of the arguments received, for example "is" for an integer
        // and a string.
        if (member == "Signature") reply(m.signature());
        else if (member == "Add" && a.size() == 2) {
            // One double is enough to add in floating point: 1 and 2.5 give 3.5, while two
            // integers give an integer. With any other number of arguments, Add ends in the
            // UnknownMethod reply.
            if (a[0].typeId() == QMetaType::Double || a[1].typeId() == QMetaType::Double)
                reply(a[0].toDouble() + a[1].toDouble());
            else
                reply(a[0].toInt() + a[1].toInt());
        } else if (member == "Concat") reply(a.value(0).toString() + a.value(1).toString());
        else if (member == "IsPositive") reply(a.value(0).toDouble() > 0);
        else if (member == "Remember") {
            // Kept among the properties of the called path, so a later Get of LastValue shows what
            // arrived.
            props["LastValue"] = a.value(0);
            bus.send(m.createReply());
        } else if (member == "Fail") fail("org.tarn.Error.Failed", "deliberate failure");
        else fail("org.freedesktop.DBus.Error.UnknownMethod", "no method " + member);
        return true;
    }

private:
    QMap<QString, QMap<QString, QVariant>> props_;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Each start-up step that fails has its own exit code, 2 to 5.
    if (argc < 2) return 2;
    QDBusConnection bus = QDBusConnection::sessionBus();
    Calc calc;
    // SubPath routes calls below the root, such as those to the child, to the same object. It is
    // registered before the service name, so a caller that sees the name finds the objects in
    // place.
    if (!bus.registerVirtualObject(kRoot, &calc, QDBusConnection::SubPath)) return 3;
    if (!bus.registerService(kInterface)) return 4;
    QFile ready(QString::fromLocal8Bit(argv[1]));
    if (!ready.open(QIODevice::WriteOnly)) return 5;
    // The file stays empty; its existence is the signal, which is why it is created last.
    ready.close();
    return app.exec();
}
