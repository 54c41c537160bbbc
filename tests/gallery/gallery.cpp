#include "gallery.h"

#include "shell/assets.h"
#include "shell/qml_setup.h"
#include "theme/fonts.h"
#include "theme/size_utils.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QTest>
#include <stdexcept>

namespace gallery {

namespace {

std::vector<Shot> &registry()
{
    static std::vector<Shot> shots;
    return shots;
}

} // namespace

int add(const QString &name, Make make)
{
    registry().push_back(Shot{name, std::move(make)});
    return int(registry().size());
}

const std::vector<Shot> &shots()
{
    return registry();
}

Stage::Stage()
{
    Shell::prepareEngine(m_engine);
    m_window.resize(kWidth, kHeight);
    m_window.setColor(QColor(0xFF1E192C));
    size_utils::reset();
    size_utils::setViewSource({[] { return QSizeF(kWidth, kHeight); }, {}});
}

Stage::~Stage()
{
    m_root.reset();
}

QQuickItem *Stage::load(const QByteArray &qml, const QVariantMap &context)
{
    for (auto it = context.begin(); it != context.end(); ++it)
        m_engine.rootContext()->setContextProperty(it.key(), it.value());
    QQmlComponent component(&m_engine);
    component.setData(qml, QUrl(QStringLiteral("qrc:/gallery_shot.qml")));
    m_root.reset(qobject_cast<QQuickItem *>(component.create()));
    if (!m_root)
        throw std::runtime_error(component.errorString().toStdString());
    m_root->setParentItem(m_window.contentItem());
    m_root->setSize(QSizeF(kWidth, kHeight));
    m_window.show();
    advance(0);
    return m_root.get();
}

void Stage::advance(qint64 ms)
{
    // Virtual time in frame-sized steps, so views that follow a clock see every step.
    for (qint64 done = 0; done < ms; done += 16)
        m_clock.advanceBy(std::min<qint64>(16, ms - done));
    m_clock.runDue();
    QCoreApplication::processEvents();
}

QImage Stage::grab()
{
    QTest::qWait(30); // let real-time Qt Quick animations settle
    return m_window.grabWindow();
}

} // namespace gallery
