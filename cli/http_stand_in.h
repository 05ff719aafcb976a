// The stand-in (standin/stand_in.h) over HTTP, through cpp-httplib, for
// skelvane-cli try. Only the skelvane-cli program links this: the engine
// and its other users stay free of the library.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace skelvane {

class StandIn;

// CliContext::serve (cli/cli.h): listens on 127.0.0.1 only, on `port` or,
// for 0, a free one, and hands every request to the stand-in until SIGINT
// or SIGTERM arrives; those two stay blocked in the calling thread
// afterwards, so a second interrupt cannot cut the exit short. The body of
// a request that is not a POST to the stand-in's addresses is never read;
// one over kMaxRequestBody gets 413. Nothing when it stopped so, else the
// system's reason it could not listen ("Address already in use").
[[nodiscard]] std::optional<std::string> ServeOverHttp(
    const StandIn& stand_in, int port, const std::function<void(int port)>& listening);

}  // namespace skelvane
