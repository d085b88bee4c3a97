// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Dial-up service, dial-up control and their dialogs in memory: they record what the logic
// asks of them and answer from a script.

#include "core/ConnectionMonitor.h"
#include "core/DialUp.h"
#include "core/Processes.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kostolux::test {

// Stands in for the dial-up service, the control the monitor calls and the starter of processes,
// without touching the system. Each fake first records a request and then answers from fields the
// test has set. In TFakeDialUp the list of connections and the table of statuses are separate,
// tied only by the handle: Add fills both, SetStatus changes the status and Remove takes away just
// the list entry. Dialling does not create a connection by itself; a test does that with Add, for
// instance from onDial.
class TFakeDialUp final : public IDialUp {
public:
    struct TDialCall {
        std::string entry;
        std::string user;
        std::string password;
    };

    std::optional<std::vector<std::string>> Entries() override { return entries; }
    std::vector<TActiveConnection> ActiveConnections() override {
        ++enumerations;
        // The caller gets a copy, so a hang-up that removes an entry does not disturb a loop over
        // this result.
        return connections;
    }
    TConnectionStatus Status(TConnectionHandle handle) override {
        statusQueries.push_back(handle);
        const auto it = statuses.find(handle);
        // A handle that was never added gets a default status. One that was removed still reports
        // its last status, since Remove leaves the table alone.
        return it == statuses.end() ? TConnectionStatus{} : it->second;
    }
    void Dial(const std::string& entry, const std::string& user,
              const std::string& password) override {
        dials.push_back({entry, user, password});
        if (onDial)
            onDial(entry);
    }
    THangUpResult HangUp(TConnectionHandle handle) override {
        hangUps.push_back(handle);
        // Refused requests are in hangUps too. With refusedHangUps at 2, the first two calls fail
        // and the third is accepted, which makes three recorded handles.
        if (refusedHangUps > 0) {
            --refusedHangUps;
            return {false, "Der Dienst lehnt ab."};
        }
        // Without dropsOnHangUp an accepted hang-up leaves the connection listed, as with a line
        // that takes time to go down; the test then ends it with Remove.
        if (dropsOnHangUp)
            Remove(handle);
        return {};
    }
    std::string ErrorText(int code) const override {
        const auto it = errorTexts.find(code);
        return it == errorTexts.end() ? std::string() : it->second;
    }
    bool ServiceRunning() override {
        ++serviceLooks;
        return serviceRunning;
    }

    // A connection being established (pending), as the service lists it.
    TConnectionHandle Add(const std::string& entryName, bool connected = false,
                          int errorCode = DialErrorPending) {
        // Handles count up from 100 and are not reused, so an entry added again after Remove can
        // be told from its earlier connection.
        const TConnectionHandle handle = nextHandle++;
        connections.push_back({handle, entryName});
        statuses[handle] = {connected, errorCode};
        return handle;
    }
    void SetStatus(TConnectionHandle handle, bool connected, int errorCode = DialErrorNone) {
        statuses[handle] = {connected, errorCode};
    }
    void Remove(TConnectionHandle handle) {
        std::erase_if(connections, [&](const TActiveConnection& c) { return c.handle == handle; });
    }
    void RemoveAll() { connections.clear(); }

    std::optional<std::vector<std::string>> entries = std::vector<std::string>{};
    std::vector<TActiveConnection> connections;
    std::map<TConnectionHandle, TConnectionStatus> statuses;
    std::map<int, std::string> errorTexts{{691, "Zugriff verweigert."}};
    std::vector<TDialCall> dials;
    std::vector<TConnectionHandle> hangUps;
    // So many hang-ups are refused; a taken one removes the line when it drops.
    int refusedHangUps = 0;
    bool dropsOnHangUp = false;
    std::vector<TConnectionHandle> statusQueries;
    std::function<void(const std::string&)> onDial;
    int enumerations = 0;
    bool serviceRunning = true;
    int serviceLooks = 0;
    TConnectionHandle nextHandle = 100;
};

// The monitor's view of the dial-up control: every call as a line.
class TRecordingDialUpActions final : public IDialUpActions {
public:
    void StartPrograms(const std::string& entryName, int moment) override {
        // Tests compare these lines as whole strings, so the single spaces and the order of the
        // parts matter: entry "Netz" at moment 2 gives "StartPrograms Netz 2".
        calls.push_back("StartPrograms " + entryName + " " + std::to_string(moment));
    }
    void HangUp() override { calls.push_back("HangUp"); }
    void HandleDialFailure(int errorCode) override {
        calls.push_back("HandleDialFailure " + std::to_string(errorCode));
        // Called once the line is recorded, so calls made from the hook come after it in the list.
        if (onFailure)
            onFailure(errorCode);
    }
    void ShowHangUpMenu() override { calls.push_back("ShowHangUpMenu"); }
    void ShowDialMenu() override { calls.push_back("ShowDialMenu"); }

    int Count(const std::string& call) const {
        // Counts exact matches only; "StartPrograms" without its arguments finds nothing.
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }
    std::vector<std::string> calls;
    std::function<void(int)> onFailure;
};

// A process that only remembers whether it was ended.
struct TFakeProcessState final {
    TProcessRequest request;
    bool terminated = false;
};

class TFakeProcessStarter final : public IProcessStarter {
public:
    class TProcess final : public IStartedProcess {
    public:
        explicit TProcess(std::shared_ptr<TFakeProcessState> state) : state_(std::move(state)) {}
        bool Terminate() override {
            // Only the first call returns true; a second one finds the process already ended and
            // returns false.
            const bool wasRunning = !state_->terminated;
            state_->terminated = true;
            return wasRunning;
        }

    private:
        std::shared_ptr<TFakeProcessState> state_;
    };

    std::unique_ptr<IStartedProcess> Start(const TProcessRequest& request) override {
        // The state is shared between the list and the returned process, so a test can still read
        // `terminated` after the code under test has destroyed its process object.
        auto state = std::make_shared<TFakeProcessState>();
        state->request = request;
        // Recorded before startable is checked, so failed starts appear in the list as well.
        started.push_back(state);
        if (!startable)
            return nullptr;
        return std::make_unique<TProcess>(state);
    }

    // The processes started from that file, in start order.
    std::vector<std::shared_ptr<TFakeProcessState>> Of(const std::string& fileName) const {
        std::vector<std::shared_ptr<TFakeProcessState>> found;
        for (const auto& s : started)
            if (s->request.fileName == fileName)
                found.push_back(s);
        return found;
    }
    std::vector<std::shared_ptr<TFakeProcessState>> started;
    bool startable = true;
};

} // namespace kostolux::test
