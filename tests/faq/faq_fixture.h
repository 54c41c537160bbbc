#pragma once
// FAQ tests start with neither configuration set and the repository's assets; a test sets the
// overlay and the local configuration it needs.

#include "core/faq/faq_configs.h"
#include "core/faq/server_faq_manager.h"
#include "core/faq/zelvo_intent.h"
#include "core/utils/folders.h"
#include "core/utils/translations.h"

#include <gtest/gtest.h>

namespace zelvo::test {

class FaqTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        localFaqConfig = nullptr;
        serverFaqOverlay = nullptr;
        Utils::setAssetsFolderPath(QStringLiteral(ZELVO_SOURCE_DIR));
    }
    void TearDown() override
    {
        localFaqConfig = nullptr;
        serverFaqOverlay = nullptr;
        Utils::setAssetsFolderPath(QString());
    }

    static IntentResult detected(ZelvoIntent intent)
    {
        IntentResult r;
        r.intent = intent;
        return r;
    }
    static FaqConversationsConfigPtr config(const char *json) { return FaqConversationsConfig::fromJson(Json::parse(json)); }
    static FaqConversationsConfigPtr asset()
    {
        FaqConversationsConfigPtr parsed = ServerFAQManager::parseLocalAsset();
        EXPECT_TRUE(parsed) << "the FAQ asset does not parse";
        return parsed;
    }
};

} // namespace zelvo::test
