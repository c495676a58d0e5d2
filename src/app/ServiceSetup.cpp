/*
 * Keeps the installed services alive in one static holder and lends the services layer raw
 * pointers to them, withdrawing each pointer before its object is destroyed.
 */
#include "app/ServiceSetup.h"

#include <memory>

#include "platform/engine/DataDirectory.h"
#include "platform/engine/Log.h"
#include "platform/services/AnalyticsFile.h"
#include "platform/services/DesktopUrlOpener.h"
#include "platform/services/GameServices.h"

namespace app {
namespace {

// Members are destroyed in reverse order, so the opener goes before the log it holds on to. Keep
// openerLog declared above opener.
struct Installed {
    std::unique_ptr<services::JsonLinesAnalytics> analytics;
    std::unique_ptr<engine::Log> openerLog;  // the opener's refusals outlive any engine's log
    std::unique_ptr<services::DesktopUrlOpener> opener;
};

Installed& installed() {
    static Installed i;
    return i;
}

}  // namespace

void installServices(const std::filesystem::path& dataDir, engine::Log& log,
                     const ServiceOptions& options) {
    // Withdraws the earlier set first. Assigning over a service that is still registered would
    // destroy it while the services layer points to it.
    uninstallServices();
    Installed& i = installed();
    if (!dataDir.empty()) {
        i.analytics = std::make_unique<services::JsonLinesAnalytics>(
            dataDir / services::kAnalyticsFileName, &log);
        services::setAnalytics(i.analytics.get());
    }
    services::openLeaderboards(dataDir, &log);
    if (options.desktopUrlOpener) {
        i.openerLog = std::make_unique<engine::Log>();
        i.opener = std::make_unique<services::DesktopUrlOpener>(*i.openerLog);
        services::setUrlOpener(i.opener.get());
    }
}

void installServices(const std::string& dataDirOption, const ServiceOptions& options) {
    engine::Log log;
    installServices(engine::dataDirectory(dataDirOption, log), log, options);
}

void uninstallServices() {
    Installed& i = installed();
    if (i.analytics) services::setAnalytics(nullptr);
    if (i.opener) services::setUrlOpener(nullptr);
    i.analytics.reset();
    i.opener.reset();
    i.openerLog.reset();
    services::openLeaderboards({}, nullptr);
}

}  // namespace app
