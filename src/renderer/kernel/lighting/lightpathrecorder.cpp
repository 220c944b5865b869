#include "renderer/kernel/lighting/lightpathrecorder.h"

namespace renderer
{

struct LightPathRecorder::Impl
{
    const Project& m_project;

    explicit Impl(const Project& project)
      : m_project(project)
    {
    }
};

LightPathRecorder::LightPathRecorder(const Project& project)
  : impl(new Impl(project))
{
}

LightPathRecorder::~LightPathRecorder()
{
    delete impl;
}

}   // namespace renderer
