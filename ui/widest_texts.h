// The widest texts that each label must hold, for the tests of every window:
// each must be shown whole, or cut with "…" and whole in its tooltip, inside
// the client area.
#pragma once

#include <string>
#include <vector>

#include "ui/controls.h"

namespace dsr {

struct WidestText {
  Control label;
  std::string text;  // GBK
};

inline std::vector<WidestText> WidestTexts() {
  return {
      {Control::标签11, "所需5分单数：9223372036854775807"},
      {Control::标签12, "所需5分单数：无法达到"},
      {Control::标签13, "所需5分单数：无数据"},
      {Control::标签11, "所需5分单数：245565"},
      {Control::标签5, "4.82分--2345664人--高于同行业123.45%"},
      {Control::标签5, "4.99分--2345664人--高于同行业100.00%"},
      {Control::标签5, "无法连接淘宝网，请检查网络连接"},
      {Control::标签6, "找不到该卖家，请检查帐号名称"},
      {Control::标签6, "无法读取评分，页面格式可能已改变"},
      {Control::标签7, "无法读取评分，页面格式可能已改变"},
      {Control::标签7, "找不到该卖家，请检查帐号名称"},
      // Seventy characters: wider than the window.
      {Control::标签20,
       "演示模式：数据来自本机的淘宝模拟站点，均为虚构。欢迎访问官网论坛了解更多软件与服务，"
       "也欢迎提出宝贵意见和建议，谢谢您的支持与厚爱祝生意兴隆！"},
      {Control::标签20,
       std::string(35, 'W') + "演示模式：数据来自本机的淘宝模拟站点，均为虚构演示"},
  };
}

}  // namespace dsr
