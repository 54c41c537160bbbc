#pragma once
// The server warning's mascot and typewriter: the mascot has its wave loaded when the page is
// made; the warning's text is typed when the page says it.

#include "shell/warning_overlay.h"
#include "zelvo_animation_controller.h"
#include "zelvo_markdown_typewriter_controller.h"

class AssistantWarningVoice : public WarningOverlayVoice {
    Q_OBJECT

public:
    explicit AssistantWarningVoice(QObject *parent = nullptr);
    ~AssistantWarningVoice() override;

    // For the application's start: every warning overlay gets this voice.
    static void install();

    QObject *mascot() const override { return m_mascot; }
    QObject *typewriter() const override { return m_typewriter; }
    void say(const QString &markdown) override;

    ZelvoAnimationController *mascotController() const { return m_mascot; }
    ZelvoMarkdownTypewriterController *typewriterController() const { return m_typewriter; }

private:
    ZelvoAnimationController *m_mascot;
    ZelvoMarkdownTypewriterController *m_typewriter;
};
