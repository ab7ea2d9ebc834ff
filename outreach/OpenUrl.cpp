/*
 * Failure to open the address only leaves a warning; nothing is retried.
 */
#include "outreach/OpenUrl.h"

#include "platform/core/Log.h"
#include "platform/net/UrlOpener.h"

namespace loghaul {

void OpenUrl::OpenLink() {
    if (!platform::UrlOpener::open(link)) platform::Log::warning("OpenUrl: could not open \"" + link + "\"");
}

}  // namespace loghaul
