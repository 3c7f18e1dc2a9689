// The remote back end against a scripted HTTP client: passes, tool rounds, failures, the 429 repeat,
// and the API key staying in its header line.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "assist/remote_agent.h"
#include "files/json.h"
#include "assist_test_support.h"

namespace tavrin::assist {
namespace {

using real::agent::AgentReply;
using real::agent::RemoteAgentService;
using testing::ScriptedHttpClient;

// Tests search for the whole key and for its first 20 characters, so a key cut short by a buffer
// is caught as well as a complete one.
constexpr char kKey[] = "sk-live-SECRET-KEY-0123456789abcdef";

// Gives settings complete enough for a request to be sent, with errorText left at its default.
// Tests of incomplete settings start here and spoil one field or more.
AssistConfig Config(int32_t provider) {
    AssistConfig config;
    config.provider = provider;
    config.apiKey = kKey;
    config.model = provider == AssistProvider_Anthropic ? "claude-opus-5" : "llama-test";
    config.endpoint = "https://provider.example/v1";
    return config;
}

// The text goes into the JSON unescaped, so callers must pass nothing with a quote, backslash or
// control character. Otherwise the reply would fail as bad JSON before reaching the behaviour
// under test.
std::string ChatText(const std::string& text) {
    return R"({"choices":[{"message":{"content":")" + text + R"("},"finish_reason":"stop"}]})";
}

// A chat reply with text and the given calls, each "name|arguments-json".
std::string ChatCalls(const std::string& text, const std::vector<std::string>& calls) {
    std::string body = R"({"choices":[{"message":{"content":")" + text + R"(","tool_calls":[)";
    for (size_t i = 0; i < calls.size(); ++i) {
        // The split is at the first bar, so later bars stay in the arguments. Without a bar, find
        // gives npos and npos + 1 wraps to 0, which makes the whole string both the name and the
        // arguments.
        const size_t bar = calls[i].find('|');
        std::string arguments;
        // The chat form carries arguments as a string that itself holds JSON, so {"enabled":true}
        // has to be quoted and escaped once more before it goes into the body.
        files::AppendJsonString(arguments, calls[i].substr(bar + 1));
        if (i > 0) body += ',';
        // Ids follow the position in the list and start again at c0 in each reply. A test can
        // therefore look for c2 to find the answer to the third call.
        body += R"({"id":"c)" + std::to_string(i) + R"(","type":"function","function":{"name":")" +
                calls[i].substr(0, bar) + R"(","arguments":)" + arguments + "}}";
    }
    return body + "]}}]}";
}

// One service with its scripted client and the buffers a question needs. Replies must be queued on
// the client before Ask. The service lives as long as the fixture, so plan numbers carry on from
// one Ask to the next, while reply is filled anew.
struct Fixture {
    explicit Fixture(int32_t provider = AssistProvider_Groq) : service(Config(provider), &client) {
        // Replaces the real pause, so rate limit tests finish at once and can check how long the
        // service meant to wait. The lambda holds this, so a fixture must stay where it was built.
        service.waitSeconds = [this](double seconds) { waits.push_back(seconds); };
        context = testing::MakeTestContext();
        transcript = std::make_unique<Transcript>();
        InitTranscript(*transcript);
        reply = std::make_unique<AgentReply>();
    }
    // Uses the default policy, under which plans wait for review. A test that needs another policy
    // calls Respond itself.
    bool Ask(const char* prompt) { return service.Respond(context, AssistPolicy{}, *transcript, prompt, *reply); }
    std::string Text() const { return reply->text; }

    // Must stay above service: members are built in declaration order and service is given this
    // client's address. Destruction runs in reverse, so the client also outlives the service.
    ScriptedHttpClient client;
    RemoteAgentService service;
    std::vector<double> waits;
    AssistContext context;
    std::unique_ptr<Transcript> transcript;
    std::unique_ptr<AgentReply> reply;
};

TEST(RemoteAgentService, NameAndConfigTakenByMove) {
    AssistConfig config = Config(AssistProvider_Anthropic);
    // A null client is enough here, because the name comes from the settings alone: the provider,
    // the host part of the endpoint and the model.
    RemoteAgentService service(std::move(config), nullptr);
    EXPECT_STREQ(service.Name(), "Anthropic (provider.example) / claude-opus-5");
    // The service takes the settings over, so the caller's object is not left holding a second
    // copy of the key.
    EXPECT_TRUE(config.apiKey.empty());
    EXPECT_TRUE(config.model.empty());
}

TEST(RemoteAgentService, IncompleteSettingsMakeNoRequest) {
    struct Case {
        int32_t provider;
        const char* key;
        const char* error;
        const char* text;
    };
    // The rows show which message wins. A sentence in errorText is given word for word, even when
    // provider, key and model are all set, and a provider of None has a sentence of its own.
    const Case kCases[] = {
        {AssistProvider_Groq, "", "No assistant API key is set. Put TAVRIN_ASSIST_API_KEY in your .env file to connect one.",
         "No assistant API key is set. Put TAVRIN_ASSIST_API_KEY in your .env file to connect one."},
        {AssistProvider_None, "k", "", "The assistant provider is not configured."},
        {AssistProvider_Groq, kKey, "Something is off.", "Something is off."},
    };
    for (const Case& c : kCases) {
        ScriptedHttpClient client;
        AssistConfig config = Config(AssistProvider_Groq);
        config.provider = c.provider;
        config.apiKey = c.key;
        config.errorText = c.error;
        RemoteAgentService service(std::move(config), &client);
        const AssistContext context = testing::MakeTestContext();
        auto transcript = std::make_unique<Transcript>();
        InitTranscript(*transcript);
        auto reply = std::make_unique<AgentReply>();
        // Respond returns true here too. A problem with the settings is told to the user as the
        // reply's text, not through the return value.
        EXPECT_TRUE(service.Respond(context, AssistPolicy{}, *transcript, "hi", *reply));
        EXPECT_STREQ(reply->text, c.text);
        EXPECT_TRUE(client.sent.empty());
    }
}

// The model is told what will happen to its calls: queued for review, or applied as soon as the reply
// is complete when the engineer's settings apply the whole plan without asking. Otherwise its own
// words ("queued for your review") would sit right above "Applied automatically" in the transcript.
TEST(RemoteAgentService, ToolResultsSayWhetherThePlanWaitsForReview) {
    // Sets each risk class to automatic, so whether the plan applies by itself then depends on its
    // steps being valid.
    AssistPolicy automatic{};
    for (uint8_t& permission : automatic.riskPermission) permission = ActionPermission_Automatic;
    struct Case {
        const char* name;
        const AssistPolicy* policy;
        std::vector<std::string> calls;
        const char* result;
    };
    const AssistPolicy ask{};
    // The third row has the automatic policy but a throttle of 1.5, which is out of range. One bad
    // step makes the whole plan invalid, so the model must hear that it is queued, though the
    // policy alone would have applied it.
    const Case kCases[] = {
        {"settings ask", &ask, {"set_paused|{\"enabled\":true}", "start_recording|{}"}, kQueuedForReviewResult},
        {"settings apply automatically", &automatic, {"set_paused|{\"enabled\":true}", "start_recording|{}"},
         kAppliedAutomaticallyResult},
        {"a step outside its range keeps the plan from applying", &automatic,
         {"set_paused|{\"enabled\":true}", "add_sequence_step|{\"throttle\":1.5}"}, kQueuedForReviewResult},
    };
    for (const Case& c : kCases) {
        Fixture f;
        f.client.Add(200, ChatCalls("On it.", c.calls));
        f.client.Add(200, ChatText("Done."));
        ASSERT_TRUE(f.service.Respond(f.context, *c.policy, *f.transcript, "go", *f.reply)) << c.name;
        ASSERT_EQ(f.client.sent.size(), 2u) << c.name;
        // The first request is sent before any call exists, so the second one, which carries the
        // calls and their results back, is where the model learns what happens to them.
        const std::string& second = f.client.sent[1].body;
        EXPECT_NE(second.find(c.result), std::string::npos) << c.name;
        // This compares pointers, not text. It works because the table holds the very same
        // constants; a row with its own copy of the sentence would pick the wrong one as the
        // other.
        const char* other = c.result == kQueuedForReviewResult ? kAppliedAutomaticallyResult : kQueuedForReviewResult;
        EXPECT_EQ(second.find(other), std::string::npos) << c.name;
        ASSERT_TRUE(f.reply->hasProposal) << c.name;
        // Ties the words to the outcome: the model is told of automatic application exactly when
        // the plan is valid and its permission is automatic.
        EXPECT_EQ(f.reply->plan.valid && f.reply->plan.permission == ActionPermission_Automatic,
                  c.result == kAppliedAutomaticallyResult)
            << c.name;
    }
}

TEST(RemoteAgentService, TextOnlyIsOneRequestWithTheKeyOnlyInItsHeader) {
    Fixture f;
    f.client.Add(200, ChatText("All nominal."));
    ASSERT_TRUE(f.Ask("status?"));
    EXPECT_EQ(f.Text(), "All nominal.");
    EXPECT_FALSE(f.reply->hasProposal);
    ASSERT_EQ(f.client.sent.size(), 1u);
    const auto& sent = f.client.sent[0];
    EXPECT_EQ(sent.url, "https://provider.example/v1");
    EXPECT_EQ(sent.timeoutSeconds, 45);
    // The whole list is compared, so an added, missing or reordered header fails the test. The
    // chat form sends the key as a bearer token.
    EXPECT_EQ(sent.headers, (std::vector<std::string>{"Content-Type: application/json",
                                                      std::string("Authorization: Bearer ") + kKey}));
    // The body holds the prompt and the mission context, and the key must not slip in with either.
    EXPECT_EQ(sent.body.find(kKey), std::string::npos);
    EXPECT_NE(sent.body.find("MISSION CONTEXT"), std::string::npos);
    EXPECT_NE(sent.body.find("\"tools\":"), std::string::npos);
}

TEST(RemoteAgentService, ToolRoundThenTextMakesOnePlan) {
    Fixture f;
    // The three calls become steps in the order given. The name "iss" is looked up in the test
    // context and becomes object 21, checked on the third step below.
    f.client.Add(200, ChatCalls("Pausing and recording.", {"set_paused|{\"enabled\":true}", "start_recording|{}",
                                                          "select_object|{\"object_name\":\"iss\"}"}));
    f.client.Add(200, ChatText("Done proposing."));
    ASSERT_TRUE(f.Ask("pause and record"));
    EXPECT_EQ(f.client.sent.size(), 2u);
    // Text from each pass is joined with a newline, and the same joined text serves as the plan's
    // summary. The calls of the first pass and the closing words of the second end up in one
    // reply.
    EXPECT_EQ(f.Text(), "Pausing and recording.\nDone proposing.");
    ASSERT_TRUE(f.reply->hasProposal);
    EXPECT_EQ(f.reply->plan.id, 1u);
    EXPECT_EQ(f.reply->plan.stepCount, 3);
    EXPECT_EQ(f.reply->plan.steps[2].request.object, 21u);
    EXPECT_TRUE(f.reply->plan.valid);
    EXPECT_STREQ(f.reply->plan.summary, "Pausing and recording.\nDone proposing.");
    // The second request carries the calls answered as queued.
    const std::string& second = f.client.sent[1].body;
    EXPECT_NE(second.find("\"tool_call_id\":\"c2\""), std::string::npos);
    EXPECT_NE(second.find("Queued as a suggestion for the engineer to review."), std::string::npos);

    // Asked of the same service, so the plan takes number 2. The new plan belongs to this question
    // alone and does not extend the earlier one.
    f.client.Add(200, ChatCalls("", {"reset_run|{}"}));
    f.client.Add(200, ChatText(""));
    ASSERT_TRUE(f.Ask("reset"));
    EXPECT_EQ(f.reply->plan.id, 2u);
    EXPECT_EQ(f.Text(), "");  // the pump describes the plan itself
    EXPECT_STREQ(f.reply->plan.summary, "Suggested by the assistant.");
}

TEST(RemoteAgentService, RefusedCallsAreExplainedAndStillAnsweredAsQueued) {
    Fixture f;
    // One call names two possible objects, one names an unknown tool and one is good. The first
    // two are refused without spoiling the third, which becomes the plan's single step.
    f.client.Add(200, ChatCalls("Trying.", {"select_object|{\"object_name\":\"station\"}", "warp_drive|{}",
                                           "set_paused|{\"enabled\":false}"}));
    f.client.Add(200, ChatText("Over to you."));
    ASSERT_TRUE(f.Ask("go"));
    // Refusals come in call order, after the text of their own pass and before the text of the
    // next.
    EXPECT_EQ(f.Text(),
              "Trying.\n\"station\" could mean Station A or Station B, so I did not choose one.\n"
              "The assistant asked for \"warp_drive\", which is not something this workspace does.\nOver to you.");
    ASSERT_TRUE(f.reply->hasProposal);
    EXPECT_EQ(f.reply->plan.stepCount, 1);
    const std::string& second = f.client.sent[1].body;
    // Chat style interfaces expect an answer for each call id in the history, so the refused call
    // c1 must be answered too, or the follow-up request could be turned down.
    EXPECT_NE(second.find("\"tool_call_id\":\"c1\""), std::string::npos);
}

TEST(RemoteAgentService, FourPassesAtMost) {
    Fixture f(AssistProvider_Anthropic);
    // Six replies are queued though four are used, so it is the service's own limit that ends the
    // loop and not a client that ran out. Each reply asks for another tool, so nothing else would
    // stop it.
    for (int i = 0; i < 6; ++i)
        f.client.Add(200, R"({"content":[{"type":"text","text":"step )" + std::to_string(i) +
                              R"("},{"type":"tool_use","id":"t)" + std::to_string(i) +
                              R"(","name":"start_recording","input":{}}],"stop_reason":"tool_use"})");
    ASSERT_TRUE(f.Ask("keep going"));
    EXPECT_EQ(f.client.sent.size(), 4u);
    EXPECT_EQ(f.Text(), "step 0\nstep 1\nstep 2\nstep 3\nThe assistant was still adding to this plan when I stopped it.");
    // Each of the four passes adds its one step, the last included: stopping drops nothing already
    // received.
    EXPECT_EQ(f.reply->plan.stepCount, 4);
    EXPECT_EQ(f.client.sent[0].headers.size(), 4u);  // content type, key, version, beta
    // The messages form carries the key in x-api-key, where the chat form uses an Authorization
    // header.
    EXPECT_EQ(f.client.sent[0].headers[1], std::string("x-api-key: ") + kKey);
}

TEST(RemoteAgentService, NineCallsKeepEightAndStop) {
    Fixture f;
    std::vector<std::string> calls(9, "start_recording|{}");
    // Only one reply is queued because a full plan ends the exchange: the service keeps the first
    // eight calls and does not ask the model to go on.
    f.client.Add(200, ChatCalls("Lots.", calls));
    ASSERT_TRUE(f.Ask("many"));
    EXPECT_EQ(f.client.sent.size(), 1u);
    EXPECT_EQ(f.Text(), "Lots.\nThis plan has more steps than one suggestion can hold.");
    EXPECT_EQ(f.reply->plan.stepCount, 8);
    // The ninth call is not counted here. The sentence in the text is what tells the engineer that
    // something was left out.
    EXPECT_EQ(f.reply->plan.omittedSteps, 0);
}

TEST(RemoteAgentService, FailureSentences) {
    struct Case {
        const char* name;
        int32_t status;
        const char* body;
        const char* error;
        const char* text;
    };
    // The first four rows are decided by the status, whatever the body says. Status 0 means no
    // reply came, and the client's error text is quoted. The last two are status 200 with a body
    // that cannot be read: one is not JSON, the other is JSON without the expected members.
    const Case kCases[] = {
        {"401", 401, "{}", "", "The provider rejected the API key (HTTP 401). Check TAVRIN_ASSIST_API_KEY."},
        {"403", 403, "{}", "", "The provider rejected the API key (HTTP 403). Check TAVRIN_ASSIST_API_KEY."},
        {"404", 404, "{}", "", "The provider does not know that model or endpoint (HTTP 404). Check TAVRIN_ASSIST_MODEL."},
        {"500", 500, "{}", "", "The provider returned HTTP 500."},
        {"no reply", 0, "", "The assistant endpoint is not a usable URL.",
         "I could not reach the assistant provider: The assistant endpoint is not a usable URL."},
        {"not json", 200, "<html>", "", "The provider's reply was not valid JSON."},
        {"wrong shape", 200, "{\"id\":1}", "", "The provider replied in a shape I did not recognise."},
    };
    for (const Case& c : kCases) {
        Fixture f;
        f.client.Add(c.status, c.body, c.error);
        ASSERT_TRUE(f.Ask("hi")) << c.name;
        EXPECT_EQ(f.Text(), c.text) << c.name;
        EXPECT_FALSE(f.reply->hasProposal) << c.name;
        // None of these failures is repeated; of the failing statuses tested here, 429 alone earns
        // a second request.
        EXPECT_EQ(f.client.sent.size(), 1u) << c.name;
    }
}

// A reply that gives a member twice, at any level its reader takes one, is refused by that member's
// name in either form: of the two, the one read would be a guess and the other silently dropped.
TEST(RemoteAgentService, AReplyGivingAMemberTwiceIsRefusedByName) {
    constexpr int32_t A = AssistProvider_Anthropic;
    constexpr int32_t G = AssistProvider_Groq;
    struct Case {
        const char* name;
        int32_t provider;
        const char* body;
        const char* repeated;
    };
    // The rows go through the levels of both forms: the top object, a content block, a choice and
    // its message. In the tool calls row either list would be valid alone, yet neither may become
    // a plan.
    const Case kCases[] = {
        {"messages: content", A,
         R"({"content":[{"type":"text","text":"Half."}],"content":[{"type":"text","text":"Other half."}]})",
         "content"},
        {"messages: stop reason", A,
         R"({"stop_reason":"end_turn","stop_reason":"refusal","content":[{"type":"text","text":"x"}]})",
         "stop_reason"},
        {"messages: a block's type", A, R"({"content":[{"type":"text","type":"tool_use","text":"x"}]})", "type"},
        {"messages: a block's text", A, R"({"content":[{"type":"text","text":"Go.","text":"Stop."}]})", "text"},
        {"chat: choices", G,
         R"({"choices":[{"message":{"content":"a"}}],"choices":[{"message":{"content":"b"}}]})", "choices"},
        {"chat: message", G, R"({"choices":[{"message":{"content":"a"},"message":{"content":"b"}}]})", "message"},
        {"chat: finish reason", G,
         R"({"choices":[{"message":{"content":"a"},"finish_reason":"stop","finish_reason":"length"}]})",
         "finish_reason"},
        {"chat: content", G, R"({"choices":[{"message":{"content":"Go.","content":"Stop."}}]})", "content"},
        {"chat: reasoning", G, R"({"choices":[{"message":{"reasoning":"a","reasoning":"b"}}]})", "reasoning"},
        {"chat: tool calls", G,
         R"({"choices":[{"message":{"tool_calls":[{"id":"c0","function":{"name":"start_recording","arguments":"{}"}}],)"
         R"("tool_calls":[{"id":"c1","function":{"name":"reset_run","arguments":"{}"}}]}}]})",
         "tool_calls"},
    };
    for (const Case& c : kCases) {
        Fixture f(c.provider);
        f.client.Add(200, c.body);
        ASSERT_TRUE(f.Ask("hi")) << c.name;
        EXPECT_EQ(f.Text(), std::string("The assistant's reply gave \"") + c.repeated + "\" twice, so I did not choose one.")
            << c.name;
        EXPECT_FALSE(f.reply->hasProposal) << c.name;
        EXPECT_EQ(f.client.sent.size(), 1u) << c.name << ": nothing of it goes on to a further pass";
    }
}

TEST(RemoteAgentService, LaterFailureKeepsWhatWasGathered) {
    Fixture f;
    // Two good calls are gathered before the second request fails. The failure sentence is added
    // after the first pass's text, and the plan keeps both steps, so an error late in the exchange
    // does not cost the engineer earlier work.
    f.client.Add(200, ChatCalls("First part.", {"start_recording|{}", "set_paused|{\"enabled\":true}"}));
    f.client.Add(500, "oops");
    ASSERT_TRUE(f.Ask("x"));
    EXPECT_EQ(f.Text(), "First part.\nThe provider returned HTTP 500.");
    ASSERT_TRUE(f.reply->hasProposal);
    EXPECT_EQ(f.reply->plan.stepCount, 2);
}

TEST(RemoteAgentService, RateLimitWaitsOnceAndRepeats) {
    Fixture f;
    f.client.Add(429, R"({"error":{"message":"Rate limit reached. Please try again in 2.5s."}})");
    f.client.Add(200, ChatText("Back."));
    ASSERT_TRUE(f.Ask("x"));
    // The wait comes from the body's own hint, "try again in 2.5s".
    EXPECT_EQ(f.waits, (std::vector<double>{2.5}));
    EXPECT_EQ(f.client.sent.size(), 2u);
    // The repeat must send the same body, as the refused request added nothing to the history.
    EXPECT_EQ(f.client.sent[0].body, f.client.sent[1].body);
    EXPECT_EQ(f.Text(), "Back.");

    // A second 429 ends the attempt: one wait, two requests, then the sentence. This body gives no
    // time, so the wait is the default of 5 seconds.
    Fixture twice;
    twice.client.Add(429, "slow down");
    twice.client.Add(429, "slow down");
    ASSERT_TRUE(twice.Ask("x"));
    EXPECT_EQ(twice.waits, (std::vector<double>{5.0}));
    EXPECT_EQ(twice.client.sent.size(), 2u);
    EXPECT_EQ(twice.Text(), "The provider is rate limiting this key (HTTP 429). Try again shortly.");
}

TEST(RemoteAgentService, RateLimitWaitFromBody) {
    struct Case {
        const char* body;
        double seconds;
    };
    // A readable, positive time is used up to a ceiling, so 90 becomes 30. Zero, a negative
    // number, a word or a missing phrase gives 5, which keeps the repeat from following at once. A
    // unit right after the number, as in "2.5s", does not disturb the reading.
    const Case kCases[] = {{"try again in 2.5s", 2.5},  {"please try again in 90 seconds", 30.0},
                           {"try again in 0s", 5.0},    {"try again in soon", 5.0},
                           {"no phrase here at all", 5.0}, {"", 5.0},
                           {"try again in ", 5.0},      {"try again in -3", 5.0}};
    for (const Case& c : kCases) EXPECT_DOUBLE_EQ(RateLimitWaitSeconds(c.body), c.seconds) << c.body;
}

TEST(RemoteAgentService, EmptyAndThoughtOnlyReplies) {
    Fixture f;
    f.client.Add(200, ChatText(""));
    ASSERT_TRUE(f.Ask("x"));
    EXPECT_EQ(f.Text(), "I do not have anything to add to that.");
    // Reasoning is noticed but not shown: "pondering" must not appear, and the user is told that
    // no answer came of it.
    f.client.Add(200, R"({"choices":[{"message":{"content":"","reasoning":"pondering"}}]})");
    ASSERT_TRUE(f.Ask("x"));
    EXPECT_EQ(f.Text(), "I worked on that but did not produce an answer. Try asking again, or more specifically.");
    // A finish reason of length keeps the partial text and adds a note on a line of its own, so a
    // cut answer is not taken for a full one.
    f.client.Add(200, R"({"choices":[{"message":{"content":"partial"},"finish_reason":"length"}]})");
    ASSERT_TRUE(f.Ask("x"));
    EXPECT_EQ(f.Text(), "partial\n(cut off: that answer hit its length limit before finishing.)");
}

TEST(RemoteAgentService, LongAnswerIsCut) {
    Fixture f;
    f.client.Add(200, ChatText(std::string(3000, 'w')));
    ASSERT_TRUE(f.Ask("x"));
    // Of the 3000 characters 2047 remain, which with the terminating zero makes 2048.
    EXPECT_EQ(f.Text().size(), 2047u);
}

TEST(RemoteAgentService, KeyEchoedByTheProviderNeverReachesTheReply) {
    Fixture f;
    const std::string key = kKey;
    // The key comes back by three routes at once: the text, a step's label and an object name that
    // will be refused and quoted.
    f.client.Add(200, ChatCalls("Your key is " + key + ", right?",
                                {"add_sequence_step|{\"label\":\"" + key + "\"}",
                                 "select_object|{\"object_name\":\"" + key + "\"}"}));
    f.client.Add(200, ChatText("Again: " + key));
    ASSERT_TRUE(f.Ask("what is my key?"));
    EXPECT_EQ(f.Text().find(key), std::string::npos) << f.Text();
    // Masking has to happen before any shortening. A key already cut to fit a buffer would no
    // longer match the whole key and its beginning would stay visible.
    EXPECT_EQ(f.Text().find(key.substr(0, 20)), std::string::npos) << f.Text();
    EXPECT_NE(f.Text().find("Your key is [hidden], right?"), std::string::npos) << f.Text();
    ASSERT_TRUE(f.reply->hasProposal);
    EXPECT_EQ(std::string(f.reply->plan.summary).find(key), std::string::npos);
    // Tool arguments are masked too, before they become part of the plan, so the step does not
    // carry the key into the sequence.
    EXPECT_STREQ(f.reply->plan.steps[0].request.step.label, "[hidden]");
    // The refused object name is echoed in a sentence, masked.
    EXPECT_NE(f.Text().find("There is no object called \"[hidden]\" here."), std::string::npos) << f.Text();

    // Error paths: nothing of the key either.
    Fixture failing;
    // The provider's error body quotes the key. The reply is worded from the status and leaves
    // that body out.
    failing.client.Add(401, "{\"error\":\"invalid key " + key + "\"}");
    ASSERT_TRUE(failing.Ask("x"));
    EXPECT_EQ(failing.Text().find(key), std::string::npos);
    Fixture unreachable;
    unreachable.client.Add(0, "", "Sending the request failed (curl error 55)");
    ASSERT_TRUE(unreachable.Ask("x"));
    EXPECT_EQ(unreachable.Text().find(key), std::string::npos);
}

TEST(RemoteAgentService, WithoutClientSaysSo) {
    RemoteAgentService service(Config(AssistProvider_Groq), nullptr);
    const AssistContext context = testing::MakeTestContext();
    auto transcript = std::make_unique<Transcript>();
    InitTranscript(*transcript);
    auto reply = std::make_unique<AgentReply>();
    EXPECT_TRUE(service.Respond(context, AssistPolicy{}, *transcript, "hi", *reply));
    // Without a client there is neither a status nor an error text. The "could not reach" sentence
    // needs an error text to quote, so the general HTTP sentence appears with 0.
    EXPECT_STREQ(reply->text, "The provider returned HTTP 0.");
}

}  // namespace
}  // namespace tavrin::assist
