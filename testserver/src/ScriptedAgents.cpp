#include "ScriptedAgents.h"

#include "Rooms.h"

#include <algorithm>
#include <regex>

namespace ots {

ScriptedAgents::ScriptedAgents(State& state, std::vector<AgentRule> rules)
    : state_(state), rules_(std::move(rules)) {
    thread_ = std::thread([this] { loop(); });
    state_.setListener([this](const std::vector<NewEvent>& events) { observe(events); });
}

ScriptedAgents::~ScriptedAgents() {
    state_.setListener(nullptr);
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

size_t ScriptedAgents::hurry() {
    size_t due = 0;
    {
        std::lock_guard lock(mutex_);
        for (Due& d : queue_)
            d.at = std::chrono::steady_clock::now();
        due = queue_.size();
        // The post being sent may already be visible while the one after it is not queued yet.
        if (posting_ && hasPostAfter(*posting_)) {
            posting_->hurried = true;
            ++due;
        }
    }
    wake_.notify_all();
    return due;
}

bool ScriptedAgents::hasPostAfter(const Run& run) {
    return run.stopped || run.next + 1 < run.posts->size();
}

static bool isEdit(const json& content) {
    const auto relation = content.find("m.relates_to");
    return relation != content.end() && relation->is_object() &&
           relation->value("rel_type", json()) == "m.replace";
}

void ScriptedAgents::observe(const std::vector<NewEvent>& events) {
    std::vector<std::pair<json, std::string>> messages;
    state_.with([&](Data& d) {
        for (const auto& e : events) {
            const StoredEvent& stored = d.rooms.at(e.room).events[e.index];
            if (stored.type() == "m.room.message" && !stored.isState())
                messages.push_back({stored.event, e.room});
        }
    });
    for (const auto& [event, room] : messages) {
        const json& content = event["content"];
        if (content.contains("com.orvanta.control") && content["com.orvanta.control"].is_object()) {
            stop(content["com.orvanta.control"], event.value("sender", ""), room);
            continue;
        }
        // A correction of an earlier message is no new message: it starts nothing.
        if (isEdit(content))
            continue;
        // An answer to a request reaches the run that asked, else only the rules written for it.
        const bool answer = content.contains("com.orvanta.answer");
        if (answer && answerRun(event, room))
            continue;
        std::set<std::string> answered;
        for (size_t i = 0; i < rules_.size(); ++i) {
            const AgentRule& rule = rules_[i];
            if (rule.room != room || rule.from != event.value("sender", "") ||
                rule.agent == rule.from || answered.count(rule.agent) || (answer && !rule.match))
                continue;
            std::string body = event["content"].value("body", "");
            if (rule.match && !std::regex_search(body, std::regex(*rule.match)))
                continue;
            {
                std::lock_guard lock(mutex_);
                if (rule.once && !spent_.insert(i).second)
                    continue;
            }
            answered.insert(rule.agent);
            trigger(rule, event, room);
        }
    }
}

void ScriptedAgents::trigger(const AgentRule& rule, const json& event, const std::string& room) {
    auto run = std::make_shared<Run>();
    run->rule = &rule;
    run->posts = &rule.posts;
    run->vars = {{"run_id", "run-" + randomHex(8)},
                 {"trigger_event_id", event.value("event_id", "")},
                 {"trigger_body", event["content"].value("body", "")},
                 {"trigger_sender", event.value("sender", "")},
                 {"room_id", room},
                 {"agent", rule.agent}};
    schedule(run);
}

void ScriptedAgents::stop(const json& control, const std::string& sender, const std::string& room) {
    if (control.value("action", json()) != "stop")
        return;
    const json agent = control.value("agent_id", json());
    const json runID = control.value("run_id", json());
    replaceRest([&](const Run& run) -> Replacement {
        const AgentRule& rule = *run.rule;
        const bool addressed = !rule.onStop.empty() && rule.room == room && rule.from == sender &&
                               agent == rule.agent && runID == run.vars.at("run_id");
        return {addressed ? &rule.onStop : nullptr, {}};
    });
}

//! The event a message replies to, or "".
static std::string replyTarget(const json& content) {
    const auto relation = content.find("m.relates_to");
    if (relation == content.end() || !relation->is_object())
        return {};
    const auto reply = relation->find("m.in_reply_to");
    if (reply == relation->end() || !reply->is_object())
        return {};
    const auto id = reply->find("event_id");
    return id != reply->end() && id->is_string() ? id->get<std::string>() : std::string();
}

bool ScriptedAgents::answerRun(const json& event, const std::string& room) {
    const json& content = event["content"];
    const json& answer = content["com.orvanta.answer"];
    if (!answer.is_object() || !answer.value("answer", json()).is_string())
        return false;
    const std::string value = answer["answer"];
    const std::string sender = event.value("sender", "");
    const std::string target = replyTarget(content);
    return replaceRest([&](const Run& run) -> Replacement {
        const AgentRule& rule = *run.rule;
        const auto posts = rule.onAnswer.find(value);
        if (posts == rule.onAnswer.end() || rule.room != room || rule.from != sender ||
            answer.value("agent_id", json(rule.agent)) != rule.agent)
            return {};
        const bool asked = !target.empty() && std::find(run.posted.begin(), run.posted.end(),
                                                        target) != run.posted.end();
        if (!asked)
            return {};
        return {&*posts, {{"answer_event_id", event.value("event_id", "")}}};
    });
}

bool ScriptedAgents::replaceRest(const Replacer& replacer) {
    const auto addressed = [&](Run& run) {
        if (run.stopped || run.posts != &run.rule->posts)
            return false;
        run.instead = replacer(run);
        return run.instead.posts != nullptr;
    };
    std::shared_ptr<Run> next;
    {
        std::lock_guard lock(mutex_);
        if (posting_ && addressed(*posting_)) {
            // The loop goes on with the replacement once the post being sent is out.
            posting_->stopped = true;
            return true;
        }
        auto due = std::find_if(queue_.begin(), queue_.end(),
                                [&](const Due& d) { return addressed(*d.run); });
        if (due == queue_.end())
            return false;
        due->run->stopped = true;
        next = stopAnswer(*due->run);
        queue_.erase(due);
    }
    schedule(next);
    return true;
}

std::shared_ptr<ScriptedAgents::Run> ScriptedAgents::stopAnswer(const Run& stopped) {
    auto answer = std::make_shared<Run>(stopped);
    answer->posts = stopped.instead.posts;
    for (const auto& [name, value] : stopped.instead.vars)
        answer->vars[name] = value;
    answer->instead = {};
    answer->next = 0;
    answer->stopped = false;
    return answer;
}

void ScriptedAgents::schedule(std::shared_ptr<Run> run) {
    {
        std::lock_guard lock(mutex_);
        enqueue(std::move(run));
    }
    wake_.notify_all();
}

void ScriptedAgents::enqueue(std::shared_ptr<Run> run) {
    if (run->stopped || run->next >= run->posts->size())
        return;
    const json& post = (*run->posts)[run->next];
    auto delay = std::chrono::milliseconds(run->hurried ? 0 : post.value("after_ms", 0));
    run->hurried = false;
    queue_.push_back({std::chrono::steady_clock::now() + delay, std::move(run)});
}

void ScriptedAgents::loop() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (queue_.empty()) {
            wake_.wait(lock);
            continue;
        }
        auto soonest = std::min_element(queue_.begin(), queue_.end(),
                                        [](const Due& a, const Due& b) { return a.at < b.at; });
        // A copy: schedule() may grow the queue, and move its entries, while this waits.
        const auto at = soonest->at;
        if (at > std::chrono::steady_clock::now()) {
            wake_.wait_until(lock, at);
            continue;
        }
        std::shared_ptr<Run> run = soonest->run;
        queue_.erase(soonest);
        posting_ = run;
        lock.unlock();
        const bool sent = post(*run);
        lock.lock();
        run->next = sent ? run->next + 1 : run->posts->size();
        posting_.reset();
        if (run->stopped)
            run = stopAnswer(*run);
        // Queued before the lock is let go, so that a hurry never finds the run in neither place.
        enqueue(std::move(run));
    }
}

bool ScriptedAgents::post(Run& run) {
    const json& post = (*run.posts)[run.next];
    run.now = nowMs();
    json event{{"type", post.value("type", "m.room.message")},
               {"content", expand(post["content"], run)}};
    if (post.contains("state_key"))
        event["state_key"] = post["state_key"];
    try {
        state_.with([&](Data& d) {
            Room& room = roomOrThrow(d, run.rule->room);
            const std::string id = sendChecked(d, room, run.rule->agent, event).id();
            // Recorded before the post is visible: an answer to it, sent the moment a client
            // reads it, must find the run that asked.
            std::lock_guard lock(mutex_);
            run.posted.push_back(id);
        });
        return true;
    } catch (const ApiError&) {
        // The agent lost its place in the room; the rest of this run is dropped.
        return false;
    }
}

json ScriptedAgents::expand(const json& value, const Run& run) const {
    if (value.is_object()) {
        json out = json::object();
        for (const auto& [key, item] : value.items())
            out[substitute(key, run)] = expand(item, run);
        return out;
    }
    if (value.is_array()) {
        json out = json::array();
        for (const auto& item : value)
            out.push_back(expand(item, run));
        return out;
    }
    if (!value.is_string())
        return value;
    static const std::regex clock(R"(^\{\{now_ms(?:([+-])(\d+))?\}\}$)");
    std::smatch m;
    const std::string& text = value.get_ref<const std::string&>();
    if (std::regex_match(text, m, clock)) {
        int64_t offset = m[2].matched ? std::stoll(m[2].str()) : 0;
        return run.now + (m[1].str() == "-" ? -offset : offset);
    }
    return substitute(text, run);
}

std::string ScriptedAgents::substitute(const std::string& text, const Run& run) const {
    static const std::regex placeholder(R"(\{\{([a-z_]+)(?::(\d+))?([+-]\d+)?\}\})");
    std::string out;
    auto begin = std::sregex_iterator(text.begin(), text.end(), placeholder);
    size_t last = 0;
    for (auto it = begin; it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        out += text.substr(last, static_cast<size_t>(m.position()) - last);
        last = static_cast<size_t>(m.position() + m.length());
        std::string name = m[1].str();
        if (name == "event" && m[2].matched) {
            size_t index = std::stoul(m[2].str());
            out += index < run.posted.size() ? run.posted[index] : "";
        } else if (name == "now_ms") {
            out += std::to_string(run.now + (m[3].matched ? std::stoll(m[3].str()) : 0));
        } else {
            auto var = run.vars.find(name);
            out += var == run.vars.end() ? m.str() : var->second;
        }
    }
    return out + text.substr(last);
}

} // namespace ots
