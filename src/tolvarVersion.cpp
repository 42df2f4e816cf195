// tolvarVersion.cpp -- (to be written)
