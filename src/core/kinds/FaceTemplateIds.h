/* Bitmap resource ids of the face templates: the resource script and the code share them. */
#pragma once

#define IDMOD_TEMPLATE_PERMIT_BACK_HONGKONG_MACAO 2000
#define IDMOD_TEMPLATE_PERMIT_FRONT 2001
#define IDMOD_TEMPLATE_PERMIT_BACK_TAIWAN 2002
#define IDMOD_TEMPLATE_RESIDENT_BACK 2003
#define IDMOD_TEMPLATE_FOREIGN_OLD_BACK 2004
#define IDMOD_TEMPLATE_FOREIGN_OLD_FRONT 2005
#define IDMOD_TEMPLATE_RESIDENT_FRONT 2006
#define IDMOD_TEMPLATE_FOREIGN_NEW_BACK 2008
#define IDMOD_TEMPLATE_FOREIGN_NEW_FRONT 2010

#ifndef RC_INVOKED
namespace idmod {

constexpr int kPermitBackHongKongMacaoTemplate = IDMOD_TEMPLATE_PERMIT_BACK_HONGKONG_MACAO;
constexpr int kPermitFrontTemplate = IDMOD_TEMPLATE_PERMIT_FRONT;
constexpr int kPermitBackTaiwanTemplate = IDMOD_TEMPLATE_PERMIT_BACK_TAIWAN;
constexpr int kResidentBackTemplate = IDMOD_TEMPLATE_RESIDENT_BACK;
constexpr int kForeignOldBackTemplate = IDMOD_TEMPLATE_FOREIGN_OLD_BACK;
constexpr int kForeignOldFrontTemplate = IDMOD_TEMPLATE_FOREIGN_OLD_FRONT;
constexpr int kResidentFrontTemplate = IDMOD_TEMPLATE_RESIDENT_FRONT;
constexpr int kForeignNewBackTemplate = IDMOD_TEMPLATE_FOREIGN_NEW_BACK;
constexpr int kForeignNewFrontTemplate = IDMOD_TEMPLATE_FOREIGN_NEW_FRONT;

}  // namespace idmod
#endif
