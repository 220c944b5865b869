#pragma once

#include <OpenImageIO/errorhandler.h>

#include <string>

namespace renderer
{

//
// Routes the messages of OpenImageIO and of the OSL shading system into the global
// logger: trimmed, every line prefixed with "osl: ", in the category of the message's
// kind (messages, information and debugging output as debug). A severe error on a thread
// that runs a shader group ends that run instead (OSLShaderGroupExec::fail_running_group).
// Stateless; any thread may call it.
//

class OIIOErrorHandler
  : public OIIO::ErrorHandler
{
  public:
    void operator()(int errcode, const std::string& msg) override;
};

}   // namespace renderer
