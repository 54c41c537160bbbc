/*
 * A Qt Quick painted item that shows one Lottie animation, named by its source, through rlottie.
 * Setting the source posts the file load to the next scheduler step, and a generation counter
 * drops any load that a later source has replaced. A loaded file brings its sidecar state
 * machines, and an attached controller then owns the playhead. The periodic clock advances the
 * playhead only while updateClock finds the item Ready, visible, in a shown window and not
 * settled, so every change to one of these calls it again. paint draws a cached image and renders
 * into it only when the whole frame or the pixel size changes.
 */
#include "zelvo_lottie_item.h"

#include "shell/assets.h"

#include <QFileInfo>
#include <QPainter>
#include <QPointer>
#include <QQuickWindow>
#include <cmath>
#include <rlottie.h>

namespace {

// Relative to what Assets::path resolves; filePath puts this in front of the source and ".json"
// after it.
const QString kFolder = QStringLiteral("assets/animations/");

} // namespace

ZelvoLottieItem::ZelvoLottieItem(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
}

ZelvoLottieItem::~ZelvoLottieItem()
{
    // The controller is shared and can outlive the item, so its change callback is dropped here.
    if (m_controller)
        m_controller->setOnChange(nullptr);
}

QString ZelvoLottieItem::filePath(const QString &source)
{
    // For example "creating_vm/1-drone" gives
    // Assets::path("assets/animations/creating_vm/1-drone.json").
    return Assets::path(kFolder + source + QStringLiteral(".json"));
}

void ZelvoLottieItem::setSource(const QString &source)
{
    if (m_source == source)
        return;
    m_source = source;
    emit sourceChanged();
    // Bumping the generation voids any load still posted for an earlier source: the posted task
    // compares it before calling load.
    ++m_loadGeneration;
    m_animation.reset();
    m_machines.clear();
    // attach(nullptr) also detaches the old controller's callback; an m_imageFrame of -1 makes the
    // next setFrame repaint even at an unchanged frame.
    attach(nullptr);
    m_imageFrame = -1;
    // An empty source stops the clock, because the status is not Ready, and repaints an empty
    // item, because paint returns when there is no animation.
    if (source.isEmpty()) {
        setStatus(Null);
        updateClock();
        update();
        return;
    }
    setStatus(Loading);
    updateClock();
    // Files load on the next step, as a runtime that reads them asynchronously would.
    QPointer<ZelvoLottieItem> self(this);
    const int generation = m_loadGeneration;
    // The QPointer covers an item destroyed before the task runs; the generation covers a newer
    // setSource.
    zelvo::scheduler().post([self, generation] {
        if (self && self->m_loadGeneration == generation)
            self->load();
    });
}

void ZelvoLottieItem::load()
{
    const QString path = filePath(m_source);
    m_animation = QFileInfo::exists(path) ? rlottie::Animation::loadFromFile(path.toStdString(), false) : nullptr;
    if (!m_animation) {
        setStatus(Error);
        updateClock();
        return;
    }
    // A non-positive frame rate falls back to 30, so the 1000 / m_frameRate in the clock never
    // divides by zero.
    m_frameRate = m_animation->frameRate() > 0 ? m_animation->frameRate() : 30;
    m_totalFrames = double(m_animation->totalFrame());
    QString sidecar = path;
    // Swaps the last five characters, the ".json" ending, so ".../1-drone.json" becomes
    // ".../1-drone.machines.json".
    sidecar.replace(sidecar.size() - 5, 5, QStringLiteral(".machines.json"));
    m_machines = readStateMachines(sidecar);
    // With m_imageFrame still -1, this always repaints and emits frameChanged, even when m_frame
    // was already 0.
    setFrame(0);
    setStatus(Ready);
    updateClock();
    // Emitted after Ready, once m_machines is filled, so owners can call makeController and attach
    // straight away.
    emit initialized();
}

void ZelvoLottieItem::setFit(Fit fit)
{
    if (m_fit == fit)
        return;
    m_fit = fit;
    update();
    emit fitChanged();
}

std::shared_ptr<StateMachineController> ZelvoLottieItem::makeController(const QString &name) const
{
    return StateMachineController::make(m_machines, name);
}

void ZelvoLottieItem::attach(std::shared_ptr<StateMachineController> controller)
{
    // The old controller must stop waking this item's clock.
    if (m_controller)
        m_controller->setOnChange(nullptr);
    m_controller = std::move(controller);
    if (m_controller) {
        // A settled playhead lets the clock go; whatever moves it again starts it.
        QPointer<ZelvoLottieItem> self(this);
        m_controller->setOnChange([self] {
            if (self)
                self->updateClock();
        });
        // The playhead jumps to the controller's frame at once rather than on the next tick.
        setFrame(m_controller->frame());
    }
    // Runs either way: with no controller the whole file loops, and a settled controller keeps the
    // clock stopped.
    updateClock();
}

void ZelvoLottieItem::setStatus(Status status)
{
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged();
}

void ZelvoLottieItem::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemSceneChange) {
        // On a new window the visibility connection moves to it, so hiding or minimising that
        // window re-evaluates the clock.
        disconnect(m_windowVisibility);
        if (value.window)
            m_windowVisibility = connect(value.window, &QWindow::visibilityChanged, this, &ZelvoLottieItem::updateClock);
    }
    if (change == ItemSceneChange || change == ItemVisibleHasChanged)
        updateClock();
}

void ZelvoLottieItem::updateClock()
{
    QQuickWindow *shownIn = window();
    // A minimised window counts as not shown, whatever isVisible reports.
    const bool shown = shownIn && shownIn->isVisible() && shownIn->visibility() != QWindow::Minimized;
    const bool run = m_status == Ready && isVisible() && shown && !(m_controller && m_controller->settled());
    // runningChanged is emitted only when the clock actually starts or stops.
    if (run == m_clock.isActive())
        return;
    // The period is one frame rounded to whole milliseconds and at least 1: 30 fps gives 33 ms and
    // 60 fps gives 17 ms.
    if (run)
        m_clock.startPeriodic(qMax<qint64>(1, std::llround(1000.0 / m_frameRate)), [this] { step(); });
    else
        m_clock.stop();
    emit runningChanged();
}

void ZelvoLottieItem::step()
{
    // The same rounded period the clock uses; at 30 fps each step is 33 ms, which is 33 × 30 /
    // 1000 = 0.99 frame.
    const double ms = std::llround(1000.0 / m_frameRate);
    if (m_controller) {
        m_controller->advance(ms, m_frameRate);
        setFrame(m_controller->frame());
        // A controller that reaches a held frame stops the clock; its change callback starts it
        // again.
        if (m_controller->settled())
            updateClock();
    } else if (m_totalFrames > 0) {
        // fmod wraps the loop: with 60 frames, 59.5 + 0.99 gives 0.49.
        setFrame(std::fmod(m_frame + ms * m_frameRate / 1000.0, m_totalFrames));
    }
}

void ZelvoLottieItem::setFrame(double frame)
{
    // While a controller is attached its frame wins over the argument.
    if (m_controller)
        frame = m_controller->frame();
    // An image marked stale with -1 always repaints, even at the same frame.
    if (frame == m_frame && m_imageFrame >= 0)
        return;
    m_frame = frame;
    update();
    emit frameChanged();
}

QRectF ZelvoLottieItem::targetRect() const
{
    if (!m_animation)
        return {};
    size_t w = 0, h = 0;
    m_animation->size(w, h);
    if (w == 0 || h == 0)
        return {};
    const QSizeF source{double(w), double(h)};
    QSizeF size = source;
    // For a 100×50 drawing in a 200×200 item: Contain gives 200×100, Cover 400×200, Fill 200×200,
    // FitHeight 400×200 and FitWidth 200×100.
    switch (m_fit) {
    case Contain:
        size.scale(width(), height(), Qt::KeepAspectRatio);
        break;
    case Cover:
        size.scale(width(), height(), Qt::KeepAspectRatioByExpanding);
        break;
    case Fill:
        size = QSizeF(width(), height());
        break;
    case FitHeight:
        size = QSizeF(source.width() * height() / source.height(), height());
        break;
    case FitWidth:
        size = QSizeF(width(), source.height() * width() / source.width());
        break;
    }
    // The rect is centred; Cover and FitHeight can make the offsets negative, and paint's clip
    // cuts off whatever overflows.
    return QRectF((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height());
}

void ZelvoLottieItem::paint(QPainter *painter)
{
    const QRectF target = targetRect();
    if (!m_animation || target.isEmpty())
        return;
    // Renders at device pixels: a 100×50 target at ratio 2 becomes a 200×100 image.
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize pixels = (target.size() * ratio).toSize();
    // The playhead is fractional, so steps that stay within one whole frame reuse the cached
    // image.
    const int frame = int(std::floor(m_frame));
    if (m_image.size() != pixels || m_imageFrame != frame) {
        // The buffer is reallocated only on a size change, and a reused one is cleared before
        // rlottie draws into it.
        if (m_image.size() != pixels)
            m_image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_image.fill(Qt::transparent);
        // rlottie draws straight into the image's memory, using bytesPerLine as the row stride.
        rlottie::Surface surface(reinterpret_cast<uint32_t *>(m_image.bits()), size_t(pixels.width()),
                                 size_t(pixels.height()), size_t(m_image.bytesPerLine()));
        m_animation->renderSync(size_t(frame), surface);
        m_imageFrame = frame;
    }
    painter->save();
    // The clip keeps Cover, FitHeight and FitWidth targets from drawing outside the item.
    painter->setClipRect(QRectF(0, 0, width(), height()));
    painter->drawImage(target, m_image);
    painter->restore();
}
