/*
 * Storage for the two FAQ configurations the router reads in turn.
 */
#include "core/faq/faq_configs.h"

FaqConversationsConfigPtr localFaqConfig;
FaqConversationsConfigPtr serverFaqOverlay;
