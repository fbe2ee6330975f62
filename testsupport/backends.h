// The two backends a company database can be on, and running a suite on both:
//
//   class SaveTest : public testsupport::CompanyTest { ... };     // backend() gives the backend
//   using SaveTestBoth = testsupport::OnBothBackends<SaveTest>;
//   TEST_P(SaveTestBoth, Saves) { ... }
//   CV_BOTH_BACKENDS(SaveTestBoth);
//
// Such a program's tests need the tests' server (cv_add_tests(... SERVER ...)).
#pragma once

#include <gtest/gtest.h>
#include <string>

namespace testsupport {

enum class Backend { File, Server };

inline std::string BackendName(Backend b)
{
    return b == Backend::File ? "File" : "Server";
}

// A suite whose fixture asks backend() for its company's backend, run once on each.
template <class Suite>
class OnBothBackends : public Suite, public ::testing::WithParamInterface<Backend> {
protected:
    Backend backend() const override { return this->GetParam(); }
};

} // namespace testsupport

#define CV_BOTH_BACKENDS(suite)                                                                       \
    INSTANTIATE_TEST_SUITE_P(Backends, suite,                                                         \
                             ::testing::Values(testsupport::Backend::File, testsupport::Backend::Server), \
                             [](const ::testing::TestParamInfo<testsupport::Backend>& i) {            \
                                 return testsupport::BackendName(i.param);                            \
                             })
