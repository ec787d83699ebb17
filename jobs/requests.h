// The intake of the converter: loading and probing a source, choosing the folder to
// save in, and turning a posted request into a checked video part that starts a job.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "app/app.h"
#include "core/json.h"
#include "core/result.h"
#include "jobs/records.h"
#include "media/probe.h"
#include "screens/targets.h"

namespace jobs {

// Probes a typed, dropped or picked path and runs the three detectors on it.
core::Result<probeResult> probePath(app::app& a, std::string_view path);

// "/api/pick": the open dialog, then probePath; {"cancelled": true} when cancelled.
core::Result<core::json::Value> pick(app::app& a);
// "/api/pick-folder": the folder dialog; {"path"} or {"cancelled": true}.
core::Result<core::json::Value> pickOutFolder(app::app& a);
// "/api/probe": body {"path"}.
core::Result<core::json::Value> probe(app::app& a, std::string_view body);

// Checks a request in rule order, normalising it in place; returns the probed source
// and its targets, or the first rule's error.
core::Result<std::pair<media::VideoInfo, std::vector<screens::target>>> checkJob(app::app& a, jobRequest& req);

// Decodes and checks a request body and names its targets.
core::Result<std::tuple<jobRequest, media::VideoInfo, std::vector<screens::target>>> readJob(app::app& a,
                                                                                             std::string_view body);

// Returns the output stem path: the folder joined with the source's file name, or the
// source path itself when the folder text is blank.
core::Result<std::string> outName(const std::string& src, std::string_view folder);

// "/api/start": checks the request and starts the job.
core::Result<core::json::Value> start(jobRunner& r, std::string_view body);

}  // namespace jobs
