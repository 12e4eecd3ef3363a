// Everything a listener module compiles against.
#pragma once

#include "CListenerFactory.h"
#include "IQelDataState.h"
#include "IQelDataStateListener.h"
#include "IQelSchemaAccessor2.h"
#include "ListenerRequirements.h"
#include "QelHostFunctions.h"
#include "QelRetVal.h"
