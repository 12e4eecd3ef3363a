// How the report shares out work that splits into independent tasks (spelling the
// records still open at the end of the input): run(tasks, task) calls task(index)
// for every index below `tasks`, on threads of its own or inline, and returns once
// all are done. Empty: the report does the work itself, in order.
#pragma once

#include <cstddef>
#include <functional>

using FReportTask = std::function<void(std::size_t index)>;
using FRunReportTasks = std::function<void(std::size_t tasks, const FReportTask& task)>;
