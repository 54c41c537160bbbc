#pragma once
// The typewriter view's state: the blocks typed so far, the queue, the history, the temporary
// text, the caret and the four timers. The view binds to it and reports pulls, scrolls and
// link taps; every wait goes through the scheduler.

#include "zelvo_markdown.h"
#include "zelvo_markdown_typewriter_controller.h"

#include "core/base/scheduler.h"

#include <QAbstractListModel>
#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QRandomGenerator>
#include <deque>
#include <optional>

// Rendered texts with the gap above each, for the view's repeaters.
class ZelvoTextBlocksModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the typewriter")

public:
    // PlainRole: the text without its markup, as assistive technology reads it.
    enum Role { HtmlRole = Qt::UserRole + 1, GapRole, PlainRole };
    struct Row {
        QString html;
        double gap = 0;
        QString caret; // drawn at the end of html, not read as a word
        QString plain; // html's text, caret included
        bool operator==(const Row &) const = default;
    };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Changes only the rows that differ.
    void setRows(const QList<Row> &rows);
    const QList<Row> &rows() const { return m_rows; }

private:
    QList<Row> m_rows;
};

class ZelvoMarkdownTypewriterState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ZelvoMarkdownTypewriterController *controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(double charactersPerSecond MEMBER m_charactersPerSecond NOTIFY settingsChanged)
    Q_PROPERTY(double jitter MEMBER m_jitter NOTIFY settingsChanged)
    Q_PROPERTY(QString caretText MEMBER m_caretText NOTIFY settingsChanged)
    Q_PROPERTY(int caretBlinkPeriod MEMBER m_caretBlinkPeriodMs NOTIFY settingsChanged)
    Q_PROPERTY(int idleBlinkCount MEMBER m_idleBlinkCount NOTIFY settingsChanged)
    Q_PROPERTY(double blockSpacing MEMBER m_blockSpacing NOTIFY settingsChanged)
    Q_PROPERTY(double fontSize READ fontSize WRITE setFontSize NOTIFY settingsChanged)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor NOTIFY settingsChanged)
    Q_PROPERTY(QString fontFamily READ fontFamily WRITE setFontFamily NOTIFY settingsChanged)
    Q_PROPERTY(ZelvoTextBlocksModel *blocks READ blocks CONSTANT)
    Q_PROPERTY(ZelvoTextBlocksModel *history READ history CONSTANT)
    Q_PROPERTY(bool historyVisible READ historyVisible NOTIFY historyVisibleChanged)
    Q_PROPERTY(bool hasTemporaryMessage READ hasTemporaryMessage NOTIFY temporaryMessageChanged)
    Q_PROPERTY(QString temporaryText READ temporaryText NOTIFY temporaryMessageChanged)

public:
    explicit ZelvoMarkdownTypewriterState(QObject *parent = nullptr);
    ~ZelvoMarkdownTypewriterState() override;

    ZelvoMarkdownTypewriterController *controller() const { return m_controller; }
    void setController(ZelvoMarkdownTypewriterController *controller);
    double fontSize() const { return m_style.fontSize; }
    void setFontSize(double size);
    QColor textColor() const { return m_style.textColor; }
    void setTextColor(const QColor &color);
    QString fontFamily() const { return m_fontFamily; }
    void setFontFamily(const QString &family);
    void setCodeTheme(const ZelvoCodeTheme &theme);

    ZelvoTextBlocksModel *blocks() { return &m_blocksModel; }
    ZelvoTextBlocksModel *history() { return &m_historyModel; }
    bool historyVisible() const { return m_historyVisible; }
    bool hasTemporaryMessage() const { return m_temporary.has_value(); }
    QString temporaryText() const { return m_temporary ? m_temporary->typed : QString(); }

    // What tests and the gallery read: the typed parts of the blocks (without the caret).
    QStringList typedTexts() const;
    bool caretShown() const;
    // Markdown renders so far: a finished block is rendered once, not on every typed character.
    qsizetype renderCount() const { return m_renderCount; }

    // A pointer move of `dy` logical pixels (downward positive) while the scroll view is at
    // its top or not.
    Q_INVOKABLE void pointerMoved(double dy, bool atTop);
    // A user scroll or the end of one.
    Q_INVOKABLE void userScrolled();
    // The view's link activation, with the href it was given.
    Q_INVOKABLE void activateLink(const QString &href);

signals:
    void controllerChanged();
    void settingsChanged();
    void historyVisibleChanged();
    void temporaryMessageChanged();
    // A code point was typed: the view scrolls to the end when it can.
    void typed();
    // The history just showed: the view puts the current text's anchor at its top.
    void historyShown();
    // The history is about to hide: the view scrolls the anchor to its top over 400 ms.
    void scrollToCurrentRequested();
    void linkTap(const QString &target);

private:
    struct Block {
        QString message;
        int typedUnits = 0; // UTF-16 units of the message typed so far
        double gap = 0;
        // The last rendering and what it was made of; renderedUnits -1: none.
        QString html;
        QString plain;
        int renderedUnits = -1;
        QString renderedCaret;
    };
    struct HistoryEntry {
        QString text;
        double gap = 0;
        QString html; // empty: not rendered yet
        QString plain;
    };
    struct TemporaryMessage {
        QString text;
        QString typed;
    };

    void bindController();
    void unbindController();
    void onEnqueue(const ZelvoMarkdownLine &line);
    void onOverride(const std::optional<QString> &text);
    void startNextLine();
    void beginTyping(const ZelvoMarkdownLine &line);
    void scheduleTick();
    void tick();
    void startCaretTimer();
    void caretFlip();
    void temporaryTick();
    void hideHistoryWithAnimation();
    void setTyping(bool typing);
    void setHistoryVisible(bool visible);
    void renderBlocks();
    void renderHistory();
    // The style changed: every rendering is made again.
    void restyle();
    QString render(const QString &markdown, QString *plain);

    QPointer<ZelvoMarkdownTypewriterController> m_controller;
    QList<QMetaObject::Connection> m_subscriptions;
    double m_charactersPerSecond = 30;
    double m_jitter = 0.15;
    QString m_caretText = QStringLiteral("|");
    int m_caretBlinkPeriodMs = 550;
    int m_idleBlinkCount = 12;
    double m_blockSpacing = 16;
    QString m_fontFamily;
    ZelvoMarkdownStyle m_style;

    QList<Block> m_blocks;
    std::deque<ZelvoMarkdownLine> m_pending;
    std::optional<ZelvoMarkdownLine> m_current;
    QList<HistoryEntry> m_history;
    bool m_historyVisible = false;
    std::optional<TemporaryMessage> m_temporary;
    bool m_typing = false;
    bool m_caretVisible = true;
    bool m_idleBlink = false;
    int m_idleFlips = 0;
    qsizetype m_renderCount = 0;

    zelvo::Timer m_tickTimer;
    zelvo::Timer m_caretTimer;
    zelvo::Timer m_hideTimer;
    zelvo::Timer m_temporaryTimer;
    QRandomGenerator m_random{QRandomGenerator::securelySeeded()};

    ZelvoTextBlocksModel m_blocksModel;
    ZelvoTextBlocksModel m_historyModel;
};
