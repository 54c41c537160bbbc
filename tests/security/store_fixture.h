#pragma once
// A clean slate for every store test: no store files, empty process-wide state, no hooks, the
// platform's protection, and virtual time.

#include "core/state/app_state.h"
#include "core/security/box_store.h"
#include "core/security/identity_hooks.h"
#include "core/security/preferences_store.h"
#include "core/security/secure_store.h"
#include "core/security/store_file.h"
#include "core/base/user_folder.h"
#include "support/virtual_scheduler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace zelvo::test {

// A protection that refuses to protect, as a store whose write fails.
class FailingProtection final : public platform::DataProtection {
public:
    std::optional<std::string> protect(const std::string &) const override { return std::nullopt; }
    std::optional<std::string> unprotect(const std::string &stored) const override { return stored; }
};

// A protection that changes the bytes, standing in for the Windows data-protection API: the
// file never holds the clear text, and another "user" (another key) cannot read it.
class XorProtection final : public platform::DataProtection {
public:
    explicit XorProtection(char key) : m_key(key) {}
    std::optional<std::string> protect(const std::string &plain) const override { return apply("ZP1" + plain); }
    std::optional<std::string> unprotect(const std::string &stored) const override
    {
        const std::string plain = apply(stored);
        if (plain.rfind("ZP1", 0) != 0)
            return std::nullopt;
        return plain.substr(3);
    }

private:
    std::string apply(std::string s) const
    {
        for (char &c : s)
            c = char(c ^ m_key);
        return s;
    }
    char m_key;
};

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override { wipe(); }
    void TearDown() override { wipe(); }

    static void wipe()
    {
        auto &secure = SecureStore::shared();
        secure.setProtection(platform::makeUserDataProtection());
        secure.removeAll();
        secure.removeBackup();
        QFile::remove(PreferencesStore::shared().filePath());
        BoxStore::shared().close();
        tunnelHooks() = {};
        backendHooks() = {};
        AppState::resetAllFields();
        AppState::currentTab = TabsEnum::unknown;
        // What an earlier test's damage left moved aside.
        const QDir folder(userApplicationFolder());
        for (const QFileInfo &aside : folder.entryInfoList({QStringLiteral("*.damaged-*")},
                                                           QDir::AllEntries | QDir::System | QDir::Hidden))
            aside.isDir() && !aside.isSymLink() ? QDir(aside.filePath()).removeRecursively() : QFile::remove(aside.filePath());
        // A store failure of an earlier test is no one's to report.
        zelvo::storefile::takeProblem();
    }

    static QByteArray fileBytes(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    VirtualScheduler clock;
};

} // namespace zelvo::test
