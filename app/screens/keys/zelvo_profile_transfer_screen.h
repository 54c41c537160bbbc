/*
 * ZelvoProfileTransferScreen holds the state for both transfer sheets. ProfileTransferSheet only
 * gives each sheet its own route and points back to the screen, so the sheet views read and write
 * the screen's properties through transfer. textsChanged covers every text, the file choice and
 * the derived flags canExport, showsImportPassword and canImport, while busyChanged covers
 * exporting and importing. The Q_INVOKABLE methods are the views' entry points, and the coroutine
 * methods behind them do the work.
 */
#pragma once
// Moves this device's whole profile to another installation: the export sheet seals it under a
// password and saves "zelvo_profile.json" where the user chooses; the import sheet takes such a
// file, or its text pasted, and replaces the local profile. The start screen opens it with the
// import only.

#include "shell/screen_state.h"

#include <QPointer>
#include <QString>
#include <optional>
#include <qcoro/qcoroqmltask.h>
#include <qcoro/qcorotask.h>

class ProfileTransferSheet;

class ZelvoProfileTransferScreen : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by C++")
    Q_PROPERTY(bool importOnly READ importOnly CONSTANT)
    Q_PROPERTY(QString exportPassword READ exportPassword WRITE setExportPassword NOTIFY textsChanged)
    Q_PROPERTY(QString exportPasswordConfirm READ exportPasswordConfirm WRITE setExportPasswordConfirm NOTIFY textsChanged)
    Q_PROPERTY(QString pastedProfile READ pastedProfile WRITE setPastedProfile NOTIFY textsChanged)
    Q_PROPERTY(QString importPassword READ importPassword WRITE setImportPassword NOTIFY textsChanged)
    Q_PROPERTY(bool canExport READ canExport NOTIFY textsChanged)
    Q_PROPERTY(bool showsImportPassword READ showsImportPassword NOTIFY textsChanged)
    Q_PROPERTY(bool canImport READ canImport NOTIFY textsChanged)
    Q_PROPERTY(bool exporting READ exporting NOTIFY busyChanged)
    Q_PROPERTY(bool importing READ importing NOTIFY busyChanged)
    Q_PROPERTY(bool fileChosen READ fileChosen NOTIFY textsChanged)
    Q_PROPERTY(QString fileRowText READ fileRowText NOTIFY textsChanged)

public:
    // This is checked on press, not in canExport or canImport. Those need only non-empty fields,
    // so a five-character password still enables the button and is then refused with a message.
    static constexpr int minimumPasswordLength = 6;

    explicit ZelvoProfileTransferScreen(bool importOnly) : m_importOnly(importOnly) {}
    static Route *makeRoute(bool importOnly);

    bool importOnly() const { return m_importOnly; }
    QString exportPassword() const { return m_exportPassword; }
    void setExportPassword(const QString &text);
    QString exportPasswordConfirm() const { return m_exportPasswordConfirm; }
    void setExportPasswordConfirm(const QString &text);
    QString pastedProfile() const { return m_pastedProfile; }
    void setPastedProfile(const QString &text);
    QString importPassword() const { return m_importPassword; }
    void setImportPassword(const QString &text);
    bool canExport() const { return !m_exportPassword.isEmpty() && !m_exportPasswordConfirm.isEmpty(); }
    // The import password field appears once there is something to import: a chosen file or any
    // pasted text.
    bool showsImportPassword() const { return m_fileChosen || !m_pastedProfile.isEmpty(); }
    // Only the import password is checked here, not whether a file or text exists; an empty source
    // fails later in importProfile.
    bool canImport() const { return !m_importPassword.isEmpty(); }
    bool exporting() const { return m_exporting; }
    bool importing() const { return m_importing; }
    bool fileChosen() const { return m_fileChosen; }
    QString chosenFilePath() const { return m_chosenFilePath; }
    QString fileRowText() const;

    Q_INVOKABLE void showExportDialog();
    Q_INVOKABLE void showImportDialog();
    Q_INVOKABLE void showHelp();
    // The sheets' buttons and the file row.
    Q_INVOKABLE QCoro::QmlTask pressExport(ProfileTransferSheet *sheet);
    Q_INVOKABLE QCoro::QmlTask pickFile();
    Q_INVOKABLE void forgetFile();
    Q_INVOKABLE void pressImport(ProfileTransferSheet *sheet);

    QCoro::Task<> exportFromSheet(QPointer<ProfileTransferSheet> sheet);
    QCoro::Task<> exportProfile(QPointer<ProfileTransferSheet> sheet, QString password);
    QCoro::Task<> chooseFile();
    // After the confirmation: the password check, the import, its message.
    QCoro::Task<> importConfirmed(QPointer<ProfileTransferSheet> sheet);
    QCoro::Task<bool> importProfile(QString password);

signals:
    void textsChanged();
    void busyChanged();

private:
    void setExporting(bool on);
    void setImporting(bool on);
    void showMessage(const char *titleKey, const QString &text);

    // Fixed at construction; when true, showExportDialog refuses to open the export sheet.
    bool m_importOnly;
    QString m_exportPassword;
    QString m_exportPasswordConfirm;
    QString m_pastedProfile;
    QString m_importPassword;
    bool m_exporting = false;
    bool m_importing = false;
    // The name shown in the file row; an empty optional shows the select-file text instead.
    std::optional<QString> m_chosenFileName;
    // Set and cleared together with the name and the path, by chooseFile and forgetFile.
    bool m_fileChosen = false;
    QString m_chosenFilePath;
};

// The export or the import sheet over the transfer screen, whose values it shows.
class ProfileTransferSheet : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by C++")
    Q_PROPERTY(ZelvoProfileTransferScreen *transfer READ transfer CONSTANT)

public:
    explicit ProfileTransferSheet(ZelvoProfileTransferScreen *transfer) : m_transfer(transfer) {}
    ZelvoProfileTransferScreen *transfer() const { return m_transfer; }

private:
    // Guarded, so a sheet that outlives the screen reads null through transfer.
    QPointer<ZelvoProfileTransferScreen> m_transfer;
};
