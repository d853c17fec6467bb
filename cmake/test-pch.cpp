// The one source of autotest_test_pch, the target that builds the tests' precompiled header.
