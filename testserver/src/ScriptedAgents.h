#pragma once

#include "Fixture.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace ots {

//! Fixture rules "when X writes in room R (matching a pattern), agent A posts these events
//! after these delays". Posts are templates: "{{run_id}}", "{{trigger_event_id}}",
//! "{{trigger_body}}", "{{trigger_sender}}", "{{room_id}}", "{{event:N}}" (the id of the N-th
//! post of the same run) and "{{now_ms}}" or "{{now_ms+D}}" (a number when it is the whole text).
class ScriptedAgents {
public:
    ScriptedAgents(State& state, std::vector<AgentRule> rules);
    ~ScriptedAgents();

private:
    struct Run {
        const AgentRule* rule;
        std::map<std::string, std::string> vars;
        std::vector<std::string> posted;
        size_t next = 0;
        //! One clock reading per post, so offsets inside a post ("now_ms-300") stay exact.
        int64_t now = 0;
    };
    struct Due {
        std::chrono::steady_clock::time_point at;
        std::shared_ptr<Run> run;
    };

    void observe(const std::vector<NewEvent>& events);
    void trigger(const AgentRule& rule, const json& event, const std::string& room);
    void schedule(std::shared_ptr<Run> run);
    void loop();
    void post(Run& run);
    json expand(const json& value, const Run& run) const;
    std::string substitute(const std::string& text, const Run& run) const;

    State& state_;
    std::vector<AgentRule> rules_;
    std::set<size_t> spent_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Due> queue_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace ots
