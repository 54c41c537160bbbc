#pragma once
// The open and save dialogs where the platform has none of its own: a page of one folder's
// entries, folders first. A tap on a folder opens it; on a file it chooses the file (open) or
// takes its name (save). Saving over a file that is there asks first.

#include "platform/file_chooser.h"
#include "shell/screen_state.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class FolderEntries : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the file chooser")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { NameRole = Qt::UserRole + 1, IsFolderRole, DetailRole };
    struct Entry {
        QString name;
        bool isFolder = false;
        qint64 size = 0;
        QDateTime modified;
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_entries.size()); }
    const Entry *at(int row) const;
    void setEntries(QList<Entry> entries);

signals:
    void countChanged();

private:
    QList<Entry> m_entries;
};

class FileChooserScreen : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by C++")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool saving READ saving CONSTANT)
    Q_PROPERTY(QString folderName READ folderName NOTIFY folderChanged)
    Q_PROPERTY(QString folderPath READ folderPath NOTIFY folderChanged)
    Q_PROPERTY(bool canGoUp READ canGoUp NOTIFY folderChanged)
    Q_PROPERTY(FolderEntries *entries READ entries CONSTANT)
    Q_PROPERTY(QString fileName READ fileName WRITE setFileName NOTIFY fileNameChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY fileNameChanged)

public:
    explicit FileChooserScreen(zelvo::FileChooser::Request request);

    static Route *makeRoute(FileChooserScreen *screen);
    // Shows the chooser as a page of the navigator: the chosen file's path, or nullopt when
    // the user goes back without one.
    static QCoro::Task<std::optional<QString>> choose(zelvo::FileChooser::Request request);

    QString title() const { return m_request.title; }
    bool saving() const { return m_request.mode == zelvo::FileChooser::Mode::save; }
    QString folderName() const;
    QString folderPath() const { return m_folder; }
    bool canGoUp() const;
    FolderEntries *entries() { return &m_entries; }
    QString fileName() const { return m_fileName; }
    void setFileName(const QString &name);
    bool canSave() const;

    Q_INVOKABLE void openEntry(int row);
    Q_INVOKABLE void goUp();
    // Saves under the typed name in the folder shown, asking first when a file has that name.
    Q_INVOKABLE void save();

    // The path the name given stands for here ("" for a name that is no file's: empty, a
    // folder, or reaching out of the folder), with the file type's extension when it has none.
    QString savePathFor(const QString &name) const;

signals:
    void folderChanged();
    void fileNameChanged();

private:
    void showFolder(const QString &folder);
    void finish(const QString &path);
    static QCoro::Task<> replaceConfirmed(QPointer<FileChooserScreen> self, QString path);

    zelvo::FileChooser::Request m_request;
    QString m_folder;
    QString m_fileName;
    FolderEntries m_entries;
};
