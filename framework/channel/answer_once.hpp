#pragma once
// The answer of one page call, given exactly once.
#include <functional>

#include "framework/app.hpp"
#include "framework/invoke.hpp"

namespace framework {

// Where a call's answer goes: the transport's own writing of it, run on the event-loop thread.
using AnswerSink = std::function<void(Result<Json> answer)>;

// A responder whose first answer, from whichever thread, goes to `sink` on the event-loop thread;
// every later answer is dropped. A call whose last responder copy goes without an answer is
// answered "the command ended without an answer", so the page never waits for nothing.
InvokeResponder answer_once(HostHandle host, AnswerSink sink);

}  // namespace framework
