// tolvarAppInit.cpp -- (to be written)
