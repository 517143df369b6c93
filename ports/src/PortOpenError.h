// The errno value behind the last failed port open (LastPortOpenError).
#pragma once

namespace Brevan2011 {
namespace BVComm {

// Called by a port's Initialize where it fails; 0 is taken as "no cause known" (EIO).
void SetPortOpenError(int error);
void ClearPortOpenError();

}  // namespace BVComm
}  // namespace Brevan2011
