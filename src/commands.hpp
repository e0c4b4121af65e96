#pragma once
// The host's end of the page command channel: eleven commands, their arguments and answers.
#include "framework/invoke.hpp"

namespace vorn {

// Handles a call whose name is one of the eleven commands (answering or rejecting it) and returns
// true; returns false for every other name, leaving the call unanswered.
bool command_dispatcher(framework::InvokeCall&& call);

}  // namespace vorn
