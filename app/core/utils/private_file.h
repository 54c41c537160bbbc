#pragma once
// A file that the application hands to a save or share step: written owner-only into a folder of
// its own below the application's private "tmp" folder (never the shared temporary folder) and
// removed with that folder when the object goes.

#include <QByteArray>
#include <QString>

namespace Utils {

class PrivateHandOffFile {
public:
    // Writes `bytes` as `fileName`; ok() tells whether it worked.
    PrivateHandOffFile(const QString &fileName, const QByteArray &bytes);
    ~PrivateHandOffFile();
    PrivateHandOffFile(const PrivateHandOffFile &) = delete;
    PrivateHandOffFile &operator=(const PrivateHandOffFile &) = delete;

    bool ok() const { return m_ok; }
    QString path() const { return m_path; }
    // Removes the file and its folder now.
    void remove();

private:
    QString m_folder;
    QString m_path;
    bool m_ok = false;
};

// Copies the file to `target`, replacing what is there, owner-only from the first byte; throws
// std::runtime_error when it cannot.
void copyOwnerOnly(const QString &source, const QString &target);

} // namespace Utils
