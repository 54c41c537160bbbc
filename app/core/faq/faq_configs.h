#pragma once
// The two configurations all FAQ matching reads: the server overlay first, the local one from the
// asset second. They live for the whole process; AppState's reset leaves them alone.

#include "models/faq_conversations_config.h"

// Parsed from the asset; set once, while it is none.
extern FaqConversationsConfigPtr localFaqConfig;
// Lies over the local configuration; a fetched configuration with items replaces it.
extern FaqConversationsConfigPtr serverFaqOverlay;
