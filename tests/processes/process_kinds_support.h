/// Registers the specialised process kinds a test environment may need.
#ifndef TESTS_PROCESSES_PROCESS_KINDS_SUPPORT_H
#define TESTS_PROCESSES_PROCESS_KINDS_SUPPORT_H

#include "processes/chp.h"
#include "processes/extraction.h"
#include "processes/filter.h"
#include "processes/residual_handler.h"
#include "processes/services.h"
#include "processes/transport.h"

namespace lirvo::processtest {

/// The transports, extractions, combustion, combined heat and power, the
/// residual handler and the services.
inline void RegisterSpecialisedKinds() {
  RegisterTransportClasses();
  RegisterExtractionClasses();
  RegisterCombustionClasses();
  RegisterCHPClasses();
  RegisterResidualHandlerClasses();
  RegisterServiceClasses();
}

}  // namespace lirvo::processtest

#endif
