#pragma once
// The options of one enrolment key: delete, export the key file, export the command line, the
// help page, cancel. Each item closes the sheet first.

#include "shell/screen_state.h"

#include <QPointer>
#include <QString>

class CertificateListScreen;

class CertificateOptionsSheet : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by C++")
    Q_PROPERTY(QString keyName READ keyName CONSTANT)

public:
    CertificateOptionsSheet(CertificateListScreen *list, const QString &certificateID);
    static Route *show(CertificateListScreen *list, const QString &certificateID);

    QString keyName() const;

    Q_INVOKABLE void deleteKey();
    Q_INVOKABLE void exportKey();
    Q_INVOKABLE void exportCli();
    Q_INVOKABLE void howToUse();
    Q_INVOKABLE void cancel();

private:
    QPointer<CertificateListScreen> m_list;
    QString m_certificateID;
};
