/*
 * Gives warning overlays a mascot with its wave file already sent and a markdown typewriter, both
 * owned as children. The destructor disposes both before they go down with it.
 */
#include "warning_overlay_voice.h"

AssistantWarningVoice::AssistantWarningVoice(QObject *parent)
    : WarningOverlayVoice(parent), m_mascot(new ZelvoAnimationController(this)),
      m_typewriter(new ZelvoMarkdownTypewriterController(this))
{
    m_mascot->preloadAsset(AvatarAnimation::wave);
}

AssistantWarningVoice::~AssistantWarningVoice()
{
    m_mascot->dispose();
    m_typewriter->dispose();
}

void AssistantWarningVoice::install()
{
    WarningOverlay::setVoiceMaker([](QObject *parent) { return new AssistantWarningVoice(parent); });
}

void AssistantWarningVoice::say(const QString &markdown)
{
    m_typewriter->enqueue(markdown);
}
