/*
 * Creates product instances for the AAX host and reads the product's limits, turning failures into
 * null or false. Creation first adds a user to the message thread; that user is removed here when
 * no instance results, and otherwise passes to the adapter, which gives it up when it is
 * destroyed.
 */
#include "hosts/aax/YAAXDispatch.h"

#include "hosts/aax/YAudioPluginAAXAdapter.h"
#include "core/YErrorReporting.h"
#include "hosts/YHostMessageThread.h"
#include "hosts/YPluginDispatch.h"

namespace corvale
{

YAudioPluginAAXAdapter* YAAXDispatchCreateInstance(const char* productName, const char* category)
{
    // The message thread runs the GUI tick for the instance from its creation on: AAX hosts send
    // no idle calls.
    const bool counted = GuardedCall("AAX Plugin main", false, [] {
        YHostMessageThread::AddUser();
        return true;
    });
    if (!counted)
        return nullptr;
    YAudioPluginAAXAdapter* instance = GuardedCall<YAudioPluginAAXAdapter*>("AAX Plugin main", nullptr, [&] {
        return DispatchCreateInstance(productName, category, "AAX Plugin main",
                                      [](std::unique_ptr<YAudioPlugin> plugin) -> YAudioPluginAAXAdapter* {
                                          auto* adapter = new YAudioPluginAAXAdapter(std::move(plugin));
                                          // The mark makes DestroyObject remove the user added
                                          // above; without it the message thread would keep
                                          // counting an instance that is gone.
                                          adapter->MarkMessageThreadUser();
                                          return adapter;
                                      });
    });
    if (instance == nullptr)
        YHostMessageThread::RemoveUser();
    return instance;
}

bool YAAXDispatchGetPluginInformation(const char* productName, const char* category, YAAXPluginInformation* information)
{
    return GuardedCall("AAX Plugin information", false, [&] {
        if (productName == nullptr || category == nullptr || information == nullptr)
            return false;
        // Filled locally first, so that a throw halfway leaves the caller's record as it was.
        YAAXPluginInformation found;
        GetAAXPluginInformation(productName, category, found);
        *information = found;
        return true;
    });
}

} // namespace corvale
