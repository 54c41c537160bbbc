#pragma once
// The network page's bottom sheets: the menus of a device and a hub (entries with an icon and a
// label, each tap guarded), and the form sheets (create a hub, add a device by code, rename a
// device) with a title, a text, one field and their buttons.

#include "shell/screen_state.h"

#include <QString>
#include <QVariantList>
#include <functional>
#include <vector>

class Route;

class PageMenu : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Shown by the network page")
    // [{"key", "label", "icon"}] in order.
    Q_PROPERTY(QVariantList entries READ entries CONSTANT)

public:
    struct Entry {
        QString key; // the label's translation key, also the entry's objectName
        QString icon; // file name under assets/images/icons
        std::function<void()> action;
        // The entry closes the menu after its action instead of before it.
        bool closesLast = false;
    };

    explicit PageMenu(std::vector<Entry> entries) : m_entries(std::move(entries)) {}
    // A bottom sheet over the root navigator; null when the context is gone.
    static Route *show(const ScreenContext &context, PageMenu *menu);

    QVariantList entries() const;
    QStringList keys() const;

    // The entry by its key: closes the menu and runs the action, in the entry's order.
    Q_INVOKABLE void choose(const QString &key);
    Q_INVOKABLE void close();

private:
    std::vector<Entry> m_entries;
};

class PageFormSheet : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Shown by the network page")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString description READ description CONSTANT)
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(QString hint READ hint CONSTANT)
    Q_PROPERTY(QString confirmLabel READ confirmLabel CONSTANT)
    Q_PROPERTY(QString cancelLabel READ cancelLabel CONSTANT)
    Q_PROPERTY(bool hasInfo READ hasInfo CONSTANT)
    Q_PROPERTY(bool codeField READ codeField CONSTANT)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // Why the code field's mask refused what was typed last; empty when it took it all.
    Q_PROPERTY(QString fieldError READ fieldError NOTIFY fieldErrorChanged)

public:
    // Texts are translated already; empty ones are not shown.
    struct Options {
        QString title;
        QString description;
        QString label;
        QString hint;
        QString confirmLabel;
        QString cancelLabel; // a secondary button that closes the sheet
        bool codeField = false; // the add-code mask
        QString text; // what the field starts with
        std::function<void()> info; // an information button beside the title
        std::function<void(PageFormSheet &sheet, const QString &text)> confirm;
        std::function<void(const QString &text)> textEdited; // each change of the field
    };

    explicit PageFormSheet(Options options) : m_options(std::move(options)), m_text(m_options.text) {}
    static Route *show(const ScreenContext &context, PageFormSheet *sheet);

    QString title() const { return m_options.title; }
    QString description() const { return m_options.description; }
    QString label() const { return m_options.label; }
    QString hint() const { return m_options.hint; }
    QString confirmLabel() const { return m_options.confirmLabel; }
    QString cancelLabel() const { return m_options.cancelLabel; }
    bool hasInfo() const { return bool(m_options.info); }
    bool codeField() const { return m_options.codeField; }
    QString text() const { return m_text; }
    // The field's text as typed; the code field puts in its mask.
    void setText(const QString &text);
    QString fieldError() const { return m_fieldError; }

    Q_INVOKABLE void confirm();
    Q_INVOKABLE void showInfo();
    Q_INVOKABLE void close();

signals:
    void textChanged();
    void fieldErrorChanged();

private:
    Options m_options;
    QString m_text;
    QString m_fieldError;
};
