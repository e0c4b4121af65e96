// The host's page scripts run in a real JavaScript engine: whatever a label or payload holds, the
// page reads back exactly that text and nothing of it runs as code.
#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include <string>

#include "page_scripts.hpp"

namespace framework {
namespace {

// Runs `script` after a stub page set-up and answers the JSON text that `probe` evaluates to.
std::string run_and_probe(const std::string& script, const char* probe) {
  JSCContext* context = jsc_context_new();
  g_object_unref(jsc_context_evaluate(
      context, "var window = globalThis; window.__VORN__ = {__deliver: (text) => { window.delivered = text; }};", -1));
  g_object_unref(jsc_context_evaluate(context, script.c_str(), static_cast<gssize>(script.size())));
  std::string answer;
  if (JSCException* exception = jsc_context_get_exception(context)) {
    answer = std::string("threw: ") + jsc_exception_get_message(exception);
  } else {
    JSCValue* value = jsc_context_evaluate(context, probe, -1);
    char* text = jsc_value_to_string(value);
    answer = text;
    g_free(text);
    g_object_unref(value);
  }
  g_object_unref(context);
  return answer;
}

const char* const kAwkwardTexts[] = {
    "strip0",
    "",
    "quote \" apostrophe ' backslash \\ backtick ` ${template}",
    "}); window.broken = true; ({label: \"",
    "</script><script>window.broken = true</script>",
    "line\nfeed\rreturn\ttab \x01 control",
    "separators \u2028 and \u2029",
    "non-ASCII \u00fc\u00ef \U0001F600",
};

TEST(PageScripts, TheWindowLabelArrivesVerbatim) {
  for (const char* label : kAwkwardTexts) {
    const std::string got = run_and_probe(
        window_facts_script(label),
        "JSON.stringify([window.__VORN_WINDOW__.label, Object.isFrozen(window.__VORN_WINDOW__), 'broken' in window])");
    EXPECT_EQ(nlohmann::json::parse(got, nullptr, false), (nlohmann::json{label, true, false})) << label << " -> " << got;
  }
}

TEST(PageScripts, ALabelThatIsNotUtf8IsReplacedNotDropped) {
  const std::string got = run_and_probe(window_facts_script("strip\xff" "1"), "window.__VORN_WINDOW__.label");
  EXPECT_EQ(got, "strip\uFFFD1");
}

TEST(PageScripts, AnEventPayloadArrivesVerbatim) {
  for (const char* text : kAwkwardTexts) {
    const std::string got = run_and_probe(event_delivery_script("vorn:agents", text),
                                          "JSON.stringify([JSON.parse(window.delivered), 'broken' in window])");
    const nlohmann::json expected = {{{"event", "vorn:agents"}, {"payload", text}}, false};
    EXPECT_EQ(nlohmann::json::parse(got, nullptr, false), expected) << text << " -> " << got;
  }
  // Payloads other than text keep their JSON shape.
  const nlohmann::json list = nlohmann::json::parse(R"([{"id":"a","since":1.5e12,"ask":null}])");
  const std::string got = run_and_probe(event_delivery_script("vorn:agents", list), "window.delivered");
  EXPECT_EQ(nlohmann::json::parse(got)["payload"], list);
}

}  // namespace
}  // namespace framework
