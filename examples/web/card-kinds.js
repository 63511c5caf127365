// The fields each card kind carries, as the library's card-kind table gives them
// (tools/cardkinds); do not edit: scripts/card-kinds writes it again.
export const CARD_KINDS = {
  "about": "The fields each card kind carries, generated from the library's card-kind table (tools/cardkinds); do not edit: scripts/card-kinds writes it again.",
  "kinds": [
    {
      "kind": 0,
      "key": "resident",
      "letter": "",
      "title": "Resident identity card",
      "issuesNum": false,
      "fields": [
        {
          "name": "PeopleName",
          "accessor": "GetPeopleNameU",
          "numeric": false,
          "attribute": "name",
          "en": "Name",
          "zh": "姓名"
        },
        {
          "name": "PeopleSex",
          "accessor": "GetPeopleSexU",
          "numeric": false,
          "attribute": "sex",
          "en": "Sex",
          "zh": "性别"
        },
        {
          "name": "PeopleNation",
          "accessor": "GetPeopleNationU",
          "numeric": false,
          "attribute": "nation",
          "en": "Nation",
          "zh": "民族"
        },
        {
          "name": "NationCode",
          "accessor": "GetNationCodeU",
          "numeric": true,
          "attribute": "nation_code",
          "en": "Nation code",
          "zh": "民族代码"
        },
        {
          "name": "PeopleBirthday",
          "accessor": "GetPeopleBirthdayU",
          "numeric": false,
          "attribute": "birth_date",
          "en": "Birth date",
          "zh": "出生日期"
        },
        {
          "name": "PeopleAddress",
          "accessor": "GetPeopleAddressU",
          "numeric": false,
          "attribute": "address",
          "en": "Address",
          "zh": "住址"
        },
        {
          "name": "PeopleIDCode",
          "accessor": "GetPeopleIDCodeU",
          "numeric": false,
          "attribute": "id_number",
          "en": "Identity number",
          "zh": "公民身份号码"
        },
        {
          "name": "Department",
          "accessor": "GetDepartmentU",
          "numeric": false,
          "attribute": "issuing_authority",
          "en": "Issuing authority",
          "zh": "签发机关"
        },
        {
          "name": "StartDate",
          "accessor": "GetStartDateU",
          "numeric": false,
          "attribute": "valid_from",
          "en": "Valid from",
          "zh": "有效期起"
        },
        {
          "name": "EndDate",
          "accessor": "GetEndDateU",
          "numeric": false,
          "attribute": "valid_to",
          "en": "Valid to",
          "zh": "有效期至"
        },
        {
          "name": "NewAppMsg",
          "accessor": "GetNewAppMsgU",
          "numeric": false,
          "attribute": "appended_address",
          "en": "Appended address",
          "zh": "追加住址"
        }
      ]
    },
    {
      "kind": 1,
      "key": "foreign-old",
      "letter": "I",
      "title": "Foreign permanent-resident card (old generation)",
      "issuesNum": false,
      "fields": [
        {
          "name": "PeopleName",
          "accessor": "GetPeopleNameU",
          "numeric": false,
          "attribute": "name",
          "en": "English name",
          "zh": "英文姓名"
        },
        {
          "name": "ChineseName",
          "accessor": "GetPeopleChineseNameU",
          "numeric": false,
          "attribute": "chinese_name",
          "en": "Chinese name",
          "zh": "中文姓名"
        },
        {
          "name": "PeopleSex",
          "accessor": "GetPeopleSexU",
          "numeric": false,
          "attribute": "sex",
          "en": "Sex",
          "zh": "性别"
        },
        {
          "name": "PeopleNation",
          "accessor": "GetPeopleNationU",
          "numeric": false,
          "attribute": "nationality",
          "en": "Nationality",
          "zh": "国籍"
        },
        {
          "name": "NationalityCode",
          "accessor": "GetNationCodeU",
          "numeric": false,
          "attribute": "nationality_code",
          "en": "Nationality code",
          "zh": "国籍代码"
        },
        {
          "name": "PeopleBirthday",
          "accessor": "GetPeopleBirthdayU",
          "numeric": false,
          "attribute": "birth_date",
          "en": "Birth date",
          "zh": "出生日期"
        },
        {
          "name": "PeopleIDCode",
          "accessor": "GetPeopleIDCodeU",
          "numeric": false,
          "attribute": "id_number",
          "en": "Card number",
          "zh": "证件号码"
        },
        {
          "name": "Department",
          "accessor": "GetDepartmentU",
          "numeric": false,
          "attribute": "authority_code",
          "en": "Authority code",
          "zh": "受理机关代码"
        },
        {
          "name": "StartDate",
          "accessor": "GetStartDateU",
          "numeric": false,
          "attribute": "valid_from",
          "en": "Valid from",
          "zh": "有效期起"
        },
        {
          "name": "EndDate",
          "accessor": "GetEndDateU",
          "numeric": false,
          "attribute": "valid_to",
          "en": "Valid to",
          "zh": "有效期至"
        },
        {
          "name": "CertVersion",
          "accessor": "GetPeopleCertVersionU",
          "numeric": false,
          "attribute": "card_version",
          "en": "Card version",
          "zh": "证件版本号"
        }
      ]
    },
    {
      "kind": 2,
      "key": "permit",
      "letter": "J",
      "title": "Residence permit for Hong Kong, Macao and Taiwan residents",
      "issuesNum": true,
      "fields": [
        {
          "name": "PeopleName",
          "accessor": "GetPeopleNameU",
          "numeric": false,
          "attribute": "name",
          "en": "Name",
          "zh": "姓名"
        },
        {
          "name": "PeopleSex",
          "accessor": "GetPeopleSexU",
          "numeric": false,
          "attribute": "sex",
          "en": "Sex",
          "zh": "性别"
        },
        {
          "name": "PeopleBirthday",
          "accessor": "GetPeopleBirthdayU",
          "numeric": false,
          "attribute": "birth_date",
          "en": "Birth date",
          "zh": "出生日期"
        },
        {
          "name": "PeopleAddress",
          "accessor": "GetPeopleAddressU",
          "numeric": false,
          "attribute": "address",
          "en": "Address",
          "zh": "住址"
        },
        {
          "name": "PeopleIDCode",
          "accessor": "GetPeopleIDCodeU",
          "numeric": false,
          "attribute": "id_number",
          "en": "Identity number",
          "zh": "公民身份号码"
        },
        {
          "name": "Department",
          "accessor": "GetDepartmentU",
          "numeric": false,
          "attribute": "issuing_authority",
          "en": "Issuing authority",
          "zh": "签发机关"
        },
        {
          "name": "StartDate",
          "accessor": "GetStartDateU",
          "numeric": false,
          "attribute": "valid_from",
          "en": "Valid from",
          "zh": "有效期起"
        },
        {
          "name": "EndDate",
          "accessor": "GetEndDateU",
          "numeric": false,
          "attribute": "valid_to",
          "en": "Valid to",
          "zh": "有效期至"
        },
        {
          "name": "PassCheckID",
          "accessor": "GetPassCheckIDU",
          "numeric": false,
          "attribute": "pass_number",
          "en": "Pass number",
          "zh": "通行证号码"
        }
      ]
    },
    {
      "kind": 3,
      "key": "foreign-new",
      "letter": "Y",
      "title": "Foreign permanent-resident card (new generation)",
      "issuesNum": true,
      "fields": [
        {
          "name": "PeopleName",
          "accessor": "GetPeopleNameU",
          "numeric": false,
          "attribute": "name",
          "en": "English name",
          "zh": "英文姓名"
        },
        {
          "name": "StandbyEName",
          "accessor": "GetStandbyENameU",
          "numeric": false,
          "attribute": "name_continuation",
          "en": "English name, continued",
          "zh": "英文姓名（续）"
        },
        {
          "name": "ChineseName",
          "accessor": "GetPeopleChineseNameU",
          "numeric": false,
          "attribute": "chinese_name",
          "en": "Chinese name",
          "zh": "中文姓名"
        },
        {
          "name": "PeopleSex",
          "accessor": "GetPeopleSexU",
          "numeric": false,
          "attribute": "sex",
          "en": "Sex",
          "zh": "性别"
        },
        {
          "name": "PeopleNation",
          "accessor": "GetPeopleNationU",
          "numeric": false,
          "attribute": "nationality",
          "en": "Nationality",
          "zh": "国籍"
        },
        {
          "name": "NationalityCode",
          "accessor": "GetNationCodeU",
          "numeric": false,
          "attribute": "nationality_code",
          "en": "Nationality code",
          "zh": "国籍代码"
        },
        {
          "name": "PeopleBirthday",
          "accessor": "GetPeopleBirthdayU",
          "numeric": false,
          "attribute": "birth_date",
          "en": "Birth date",
          "zh": "出生日期"
        },
        {
          "name": "PeopleIDCode",
          "accessor": "GetPeopleIDCodeU",
          "numeric": false,
          "attribute": "id_number",
          "en": "Card number",
          "zh": "证件号码"
        },
        {
          "name": "StartDate",
          "accessor": "GetStartDateU",
          "numeric": false,
          "attribute": "valid_from",
          "en": "Valid from",
          "zh": "有效期起"
        },
        {
          "name": "EndDate",
          "accessor": "GetEndDateU",
          "numeric": false,
          "attribute": "valid_to",
          "en": "Valid to",
          "zh": "有效期至"
        },
        {
          "name": "OldIDCardNumber",
          "accessor": "GetOldIDCardNumberU",
          "numeric": false,
          "attribute": "old_card_number",
          "en": "Old card number",
          "zh": "旧证件号码关联项"
        }
      ]
    }
  ]
};
