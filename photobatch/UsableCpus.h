#pragma once

namespace frametick::app {

// The CPUs this process may run on (its affinity, which a container, taskset or a job
// object narrows), not the machine's count; at least 1.
unsigned usableCpus();

}  // namespace frametick::app
