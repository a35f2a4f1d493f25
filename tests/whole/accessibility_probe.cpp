// The desktop's side of the accessibility bus for the whole-program tests: what its services and a
// screen reader would do there.
//   accessibility_probe serve ADDRESS   answers the program's question where the accessibility bus
//                                       is: on the same private bus. Prints "ready" once it
//                                       answers, and runs until it is ended.
//   accessibility_probe boxes ADDRESS   prints the message boxes the program shows, one a line:
//                                       title, a tab, and the text with "\n" and "\\" escaped.
//   accessibility_probe objects ADDRESS prints every object in the program's windows, the windows
//                                       first, one a line: role name, a tab, and the escaped name.
//   accessibility_probe hear ADDRESS    stands for a screen reader that listens for changed names:
//                                       tells the program so as its registry would, prints "ready",
//                                       then, as each announcement comes, the announcing object's
//                                       name, escaped, one a line.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QVariantMap>
#include <cstdio>

namespace {

constexpr auto kAccessible = "org.a11y.atspi.Accessible";
constexpr auto kRoot = "/org/a11y/atspi/accessible/root";

// The object "org.a11y.Bus" that toolkits ask for the address of the accessibility bus.
class BusLauncher final : public QDBusVirtualObject {
 public:
  explicit BusLauncher(QString address) : address_(std::move(address)) {}

  QString introspect(const QString&) const override { return {}; }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.member() == QLatin1String("GetAddress")) return connection.send(message.createReply(address_));
    // Accessibility is always on: every status property reads true.
    if (message.member() == QLatin1String("Get"))
      return connection.send(message.createReply(QVariant::fromValue(QDBusVariant(true))));
    if (message.member() == QLatin1String("GetAll")) {
      const QVariantMap all{{QStringLiteral("IsEnabled"), true}, {QStringLiteral("ScreenReaderEnabled"), true}};
      return connection.send(message.createReply(all));
    }
    return false;
  }

 private:
  QString address_;
};

struct Child {
  QString service;
  QString path;
};

QList<Child> Children(const QDBusConnection& bus, const QString& service, const QString& path) {
  const QDBusMessage reply =
      bus.call(QDBusMessage::createMethodCall(service, path, kAccessible, QStringLiteral("GetChildren")));
  QList<Child> children;
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return children;
  const auto argument = reply.arguments().constFirst().value<QDBusArgument>();
  argument.beginArray();
  while (!argument.atEnd()) {
    Child child;
    QDBusObjectPath objectPath;
    argument.beginStructure();
    argument >> child.service >> objectPath;
    argument.endStructure();
    child.path = objectPath.path();
    children.append(child);
  }
  argument.endArray();
  return children;
}

QString Call(const QDBusConnection& bus, const Child& object, const QString& member) {
  const QDBusMessage reply = bus.call(QDBusMessage::createMethodCall(object.service, object.path, kAccessible, member));
  return reply.arguments().isEmpty() ? QString() : reply.arguments().constFirst().toString();
}

QString Name(const QDBusConnection& bus, const Child& object) {
  auto call = QDBusMessage::createMethodCall(object.service, object.path,
                                             QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  call << QString::fromLatin1(kAccessible) << QStringLiteral("Name");
  const QDBusMessage reply = bus.call(call);
  return reply.arguments().isEmpty() ? QString()
                                     : reply.arguments().constFirst().value<QDBusVariant>().variant().toString();
}

QString Escaped(QString text) {
  return text.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
}

int PrintBoxes(const QDBusConnection& bus) {
  for (const QString& service : bus.interface()->registeredServiceNames().value()) {
    if (!service.startsWith(QLatin1Char(':')) || service == bus.baseService()) continue;
    for (const Child& window : Children(bus, service, QString::fromLatin1(kRoot))) {
      if (Call(bus, window, QStringLiteral("GetRoleName")) != QLatin1String("alert message")) continue;
      // The box's text is the one label that has a name; the icon's label has none.
      QString text;
      for (const Child& part : Children(bus, window.service, window.path))
        if (Call(bus, part, QStringLiteral("GetRoleName")) == QLatin1String("label") && text.isEmpty())
          text = Name(bus, part);
      std::printf("%s\t%s\n", Escaped(Name(bus, window)).toUtf8().constData(), Escaped(text).toUtf8().constData());
    }
  }
  return 0;
}

void PrintObjects(const QDBusConnection& bus, const Child& object, int depth) {
  std::printf("%s\t%s\n", Escaped(Call(bus, object, QStringLiteral("GetRoleName"))).toUtf8().constData(),
              Escaped(Name(bus, object)).toUtf8().constData());
  // The window holds the components, and they hold nothing: a deeper tree is not the program's.
  if (depth < 3)
    for (const Child& part : Children(bus, object.service, object.path)) PrintObjects(bus, part, depth + 1);
}

int PrintObjects(const QDBusConnection& bus) {
  for (const QString& service : bus.interface()->registeredServiceNames().value()) {
    if (!service.startsWith(QLatin1Char(':')) || service == bus.baseService()) continue;
    for (const Child& window : Children(bus, service, QString::fromLatin1(kRoot))) PrintObjects(bus, window, 1);
  }
  return 0;
}

// One entry of the registry's list of the events screen readers listen for.
struct EventListener {
  QString bus;
  QString event;
};

QDBusArgument& operator<<(QDBusArgument& argument, const EventListener& listener) {
  argument.beginStructure();
  argument << listener.bus << listener.event;
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, EventListener& listener) {
  argument.beginStructure();
  argument >> listener.bus >> listener.event;
  argument.endStructure();
  return argument;
}

}  // namespace

Q_DECLARE_METATYPE(EventListener)

namespace {

// The part of the registry "org.a11y.atspi.Registry" that a toolkit asks which events anyone
// listens for: here, changed names, by the probe itself.
class NameListenerRegistry final : public QDBusVirtualObject {
 public:
  explicit NameListenerRegistry(QString listener) : listener_(std::move(listener)) {}

  QString introspect(const QString&) const override { return {}; }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.member() != QLatin1String("GetRegisteredEvents")) return false;
    const QList<EventListener> listeners{{listener_, QStringLiteral("Object:PropertyChange:AccessibleName")}};
    return connection.send(message.createReply(QVariant::fromValue(listeners)));
  }

 private:
  QString listener_;
};

// Prints the name of every object that announces a new one. The announcement names only the
// object, so its name is asked at once.
class NamePrinter final : public QObject {
  Q_OBJECT

 public:
  explicit NamePrinter(const QDBusConnection& bus) : bus_(bus) {}

 public slots:
  void PropertyChange(const QDBusMessage& message) {
    if (message.arguments().value(0).toString() != QLatin1String("accessible-name")) return;
    std::printf("%s\n", Escaped(Name(bus_, {message.service(), message.path()})).toUtf8().constData());
    std::fflush(stdout);
  }

 private:
  QDBusConnection bus_;
};

int Hear(QDBusConnection bus) {
  qDBusRegisterMetaType<EventListener>();
  qDBusRegisterMetaType<QList<EventListener>>();
  NameListenerRegistry registry(bus.baseService());
  NamePrinter printer(bus);
  if (!bus.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"),
                   QStringLiteral("PropertyChange"), &printer, SLOT(PropertyChange(QDBusMessage))) ||
      !bus.registerVirtualObject(QStringLiteral("/org/a11y/atspi/registry"), &registry) ||
      !bus.registerService(QStringLiteral("org.a11y.atspi.Registry")))
    return 1;
  std::printf("ready\n");
  std::fflush(stdout);
  return QCoreApplication::exec();
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication application(argc, argv);
  if (argc != 3) return 2;
  const QString mode = QString::fromLocal8Bit(argv[1]);
  const QString address = QString::fromLocal8Bit(argv[2]);
  const QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("probe"));
  if (!bus.isConnected()) return 1;
  if (mode == QLatin1String("boxes")) return PrintBoxes(bus);
  if (mode == QLatin1String("objects")) return PrintObjects(bus);
  if (mode == QLatin1String("hear")) return Hear(bus);
  if (mode != QLatin1String("serve")) return 2;
  BusLauncher launcher(address);
  QDBusConnection served = bus;
  if (!served.registerVirtualObject(QStringLiteral("/org/a11y/bus"), &launcher) ||
      !served.registerService(QStringLiteral("org.a11y.Bus")))
    return 1;
  std::printf("ready\n");
  std::fflush(stdout);
  return QCoreApplication::exec();
}

#include "accessibility_probe.moc"
