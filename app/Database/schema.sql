-- The one schema of both engines. Engine-specific types are written as placeholders that
-- core/SchemaScript expands per engine:
--   {{IDENTITY}}  an integer key the engine numbers
--   {{DATETIME}}  a date and time to the second
--   {{BLOB}}      bytes
--   {{SERVER}}    at a statement's start: the statement is made on the server engine only
-- Column order is part of each table's definition. Seed rows may name language texts as
-- :lang(Section,Key); they are bound from the chosen language's file.

CREATE TABLE Version (
  id integer PRIMARY KEY,
  VersionNo varchar(20),
  PublishDate date
);
INSERT INTO Version(id,VersionNo,PublishDate) VALUES (1,'V4.1','2026-12-14');
INSERT INTO Version(id,VersionNo,PublishDate) VALUES (2,'V4.1','2026-12-14');

-- Settings kept under fixed ids; vMemo names the setting's section and key.
CREATE TABLE SysInfo (
  Id integer PRIMARY KEY,
  vValue varchar(255),
  vMemo varchar(100)
);
INSERT INTO SysInfo(Id,vValue,vMemo) VALUES (1,'0','last time-rule upload: 1 time groups, 0 time zones');
INSERT INTO SysInfo(Id,vValue,vMemo) VALUES (2,:lang(frmSystemInfo,SysName1),'CompanyName/CompanyName');
INSERT INTO SysInfo(Id,vValue,vMemo) VALUES (3,'V4.1','CompanyName/Version');
INSERT INTO SysInfo(Id,vValue,vMemo) VALUES (4,'System.png','CompanyName/CompanyIco');
INSERT INTO SysInfo(Id,vValue,vMemo) VALUES (5,'PicDef.jpg','CompanyName/BGPic');
INSERT INTO SysInfo(Id,vValue,vMemo) VALUES (6,'','CompanyName/LinkWeb');
INSERT INTO SysInfo(Id,vValue,vMemo) VALUES (7,'','CompanyName/LinkTel');
INSERT INTO SysInfo(Id,vValue,vMemo) VALUES (8,'','CompanyName/Contact');
INSERT INTO SysInfo(Id,vValue,vMemo) VALUES (11,'300','BigPhoto/BigPhotoWith');
INSERT INTO SysInfo(Id,vValue,vMemo) VALUES (12,'400','BigPhoto/BigPhotoHeight');
INSERT INTO SysInfo(Id,vValue,vMemo) VALUES (13,'12','BigPhoto/BigPhotoFontSize');
INSERT INTO SysInfo(Id,vValue,vMemo) VALUES (14,'0','BJPassword/Display');
INSERT INTO SysInfo(Id,vValue,vMemo) VALUES (15,'1','Locks/Display');
INSERT INTO SysInfo(Id,vValue,vMemo) VALUES (16,'1','Return/Display');
INSERT INTO SysInfo(Id,vValue,vMemo) VALUES (17,'1','Cards/Display');
INSERT INTO SysInfo(Id,vValue,vMemo) VALUES (18,'1','FirstOpenDoor/Display');
INSERT INTO SysInfo(Id,vValue,vMemo) VALUES (19,'1','TimeOpen/Display');
INSERT INTO SysInfo(Id,vValue,vMemo) VALUES (20,'1','MJ/Display');
INSERT INTO SysInfo(Id,vValue,vMemo) VALUES (21,'1','KQ/Display');
INSERT INTO SysInfo(Id,vValue,vMemo) VALUES (22,'1','AutomatismServe/Display');
INSERT INTO SysInfo(Id,vValue,vMemo) VALUES (23,'1','SQLDataBase/Display');
INSERT INTO SysInfo(Id,vValue,vMemo) VALUES (24,'1','Map/Display');
INSERT INTO SysInfo(Id,vValue,vMemo) VALUES (25,'1','MoreShift/Display');
INSERT INTO SysInfo(Id,vValue,vMemo) VALUES (26,'1','DoorCommandWay/Display');
INSERT INTO SysInfo(Id,vValue,vMemo) VALUES (27,'0','TCPPwd/Display');
INSERT INTO SysInfo(Id,vValue,vMemo) VALUES (28,'1','Meeting/Display');
INSERT INTO SysInfo(Id,vValue,vMemo) VALUES (29,'1','Meal/Display');
INSERT INTO SysInfo(Id,vValue,vMemo) VALUES (30,'1','Patrol/Display');
INSERT INTO SysInfo(Id,vValue,vMemo) VALUES (31,'1','InOutConfirm/Display');
INSERT INTO SysInfo(Id,vValue,vMemo) VALUES (32,'1','HelpDirection/Display');
INSERT INTO SysInfo(Id,vValue,vMemo) VALUES (33,'0','LiftMJ/Display');
INSERT INTO SysInfo(Id,vValue,vMemo) VALUES (34,'1','MJHoliday/Display');
INSERT INTO SysInfo(Id,vValue,vMemo) VALUES (36,'0','AdvanceTime/Display');
INSERT INTO SysInfo(Id,vValue,vMemo) VALUES (41,'0','SetCardProtocol/Display');
INSERT INTO SysInfo(Id,vValue,vMemo) VALUES (38,'','AutoBakUpPath/Path');

-- The operation log.
CREATE TABLE Log (
  iLogId {{IDENTITY}},
  LogText varchar(255),
  dTime {{DATETIME}}
);
CREATE INDEX ix_Log_dTime ON Log(dTime);

-- Operators. cPassword holds a salted hash; NULL until the operator sets a password.
CREATE TABLE Users (
  cUserName varchar(50) PRIMARY KEY,
  cPassword varchar(200),
  iLevel integer DEFAULT 4,
  isStop integer DEFAULT 0,
  isPassword integer DEFAULT 1,
  PowerDetail text,
  DepartDetail text,
  DoorDetail text
);

-- The functions that operator rights name, by id.
CREATE TABLE PowerHeader (
  iPowerId integer PRIMARY KEY,
  PowerName varchar(100)
);
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (1,:lang(PowerHeader,P1));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (2,:lang(PowerHeader,P2));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (3,:lang(PowerHeader,P3));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (4,:lang(PowerHeader,P4));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (5,:lang(PowerHeader,P5));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (6,:lang(PowerHeader,P6));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (7,:lang(PowerHeader,P7));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (8,:lang(PowerHeader,P8));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (9,:lang(PowerHeader,P9));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (10,:lang(PowerHeader,P10));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (11,:lang(PowerHeader,P11));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (12,:lang(PowerHeader,P12));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (13,:lang(PowerHeader,P13));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (14,:lang(PowerHeader,P14));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (15,:lang(PowerHeader,P15));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (16,:lang(PowerHeader,P16));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (17,:lang(PowerHeader,P17));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (18,:lang(PowerHeader,P18));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (19,:lang(PowerHeader,P19));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (20,:lang(PowerHeader,P20));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (21,:lang(PowerHeader,P21));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (22,:lang(PowerHeader,P22));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (23,:lang(PowerHeader,P23));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (24,:lang(PowerHeader,P24));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (25,:lang(PowerHeader,P25));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (26,:lang(PowerHeader,P26));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (27,:lang(PowerHeader,P27));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (29,:lang(PowerHeader,P29));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (30,:lang(PowerHeader,P30));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (31,:lang(PowerHeader,P31));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (32,:lang(PowerHeader,P32));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (33,:lang(PowerHeader,P33));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (34,:lang(PowerHeader,P34));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (35,:lang(PowerHeader,P35));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (36,:lang(PowerHeader,P36));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (37,:lang(PowerHeader,P37));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (38,:lang(PowerHeader,P38));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (39,:lang(PowerHeader,P39));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (40,:lang(PowerHeader,P40));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (41,:lang(PowerHeader,P41));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (42,:lang(PowerHeader,P42));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (43,:lang(PowerHeader,P43));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (44,:lang(PowerHeader,P44));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (45,:lang(PowerHeader,P45));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (46,:lang(PowerHeader,P46));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (47,:lang(PowerHeader,P47));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (48,:lang(PowerHeader,P48));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (49,:lang(PowerHeader,P49));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (50,:lang(PowerHeader,P50));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (51,:lang(PowerHeader,P51));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (52,:lang(PowerHeader,P52));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (53,:lang(PowerHeader,P53));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (55,:lang(PowerHeader,P55));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (56,:lang(PowerHeader,P56));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (57,:lang(PowerHeader,P57));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (58,:lang(PowerHeader,P58));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (59,:lang(PowerHeader,P59));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (60,:lang(PowerHeader,P60));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (61,:lang(PowerHeader,P61));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (62,:lang(PowerHeader,P62));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (63,:lang(PowerHeader,P63));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (64,:lang(PowerHeader,P64));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (65,:lang(PowerHeader,P65));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (66,:lang(PowerHeader,P66));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (67,:lang(PowerHeader,P67));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (68,:lang(PowerHeader,P68));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (69,:lang(PowerHeader,P69));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (70,:lang(PowerHeader,P70));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (71,:lang(PowerHeader,P71));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (72,:lang(PowerHeader,P72));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (73,:lang(PowerHeader,P73));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (74,:lang(PowerHeader,P74));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (75,:lang(PowerHeader,P75));
INSERT INTO PowerHeader(iPowerId,PowerName) VALUES (76,:lang(PowerHeader,P76));

-- The company running the installation: at most one row, every column text.
CREATE TABLE ComPany (
  ComPanyId varchar(50),
  CompanyNameChn varchar(200),
  CompanyNameEn varchar(200),
  CompanyTel varchar(100),
  CompanyOwner varchar(100),
  CompanyAddress varchar(255),
  CompanyPic varchar(255),
  CompanyFax varchar(100),
  CompanyIntrodunction text
);

-- Lookup lists of the employee editor. The shipped nations follow the identity card's nation
-- codes 01 to 56, so a fresh database gives each nation its code as its number.
CREATE TABLE EduBackground (
  iEduId {{IDENTITY}},
  EduName varchar(100)
);
INSERT INTO EduBackground(EduName) VALUES (:lang(EduBackground,E1));
INSERT INTO EduBackground(EduName) VALUES (:lang(EduBackground,E2));
INSERT INTO EduBackground(EduName) VALUES (:lang(EduBackground,E3));
INSERT INTO EduBackground(EduName) VALUES (:lang(EduBackground,E4));
INSERT INTO EduBackground(EduName) VALUES (:lang(EduBackground,E5));
INSERT INTO EduBackground(EduName) VALUES (:lang(EduBackground,E6));
INSERT INTO EduBackground(EduName) VALUES (:lang(EduBackground,E7));
INSERT INTO EduBackground(EduName) VALUES (:lang(EduBackground,E8));

CREATE TABLE Nation (
  iNationId {{IDENTITY}},
  NationName varchar(100)
);
INSERT INTO Nation(NationName) VALUES (:lang(Nation,N01));
INSERT INTO Nation(NationName) VALUES (:lang(Nation,N02));
INSERT INTO Nation(NationName) VALUES (:lang(Nation,N03));
INSERT INTO Nation(NationName) VALUES (:lang(Nation,N04));
INSERT INTO Nation(NationName) VALUES (:lang(Nation,N05));
INSERT INTO Nation(NationName) VALUES (:lang(Nation,N06));
INSERT INTO Nation(NationName) VALUES (:lang(Nation,N07));
INSERT INTO Nation(NationName) VALUES (:lang(Nation,N08));
INSERT INTO Nation(NationName) VALUES (:lang(Nation,N09));
INSERT INTO Nation(NationName) VALUES (:lang(Nation,N10));
INSERT INTO Nation(NationName) VALUES (:lang(Nation,N11));
INSERT INTO Nation(NationName) VALUES (:lang(Nation,N12));
INSERT INTO Nation(NationName) VALUES (:lang(Nation,N13));
INSERT INTO Nation(NationName) VALUES (:lang(Nation,N14));
INSERT INTO Nation(NationName) VALUES (:lang(Nation,N15));
INSERT INTO Nation(NationName) VALUES (:lang(Nation,N16));
INSERT INTO Nation(NationName) VALUES (:lang(Nation,N17));
INSERT INTO Nation(NationName) VALUES (:lang(Nation,N18));
INSERT INTO Nation(NationName) VALUES (:lang(Nation,N19));
INSERT INTO Nation(NationName) VALUES (:lang(Nation,N20));
INSERT INTO Nation(NationName) VALUES (:lang(Nation,N21));
INSERT INTO Nation(NationName) VALUES (:lang(Nation,N22));
INSERT INTO Nation(NationName) VALUES (:lang(Nation,N23));
INSERT INTO Nation(NationName) VALUES (:lang(Nation,N24));
INSERT INTO Nation(NationName) VALUES (:lang(Nation,N25));
INSERT INTO Nation(NationName) VALUES (:lang(Nation,N26));
INSERT INTO Nation(NationName) VALUES (:lang(Nation,N27));
INSERT INTO Nation(NationName) VALUES (:lang(Nation,N28));
INSERT INTO Nation(NationName) VALUES (:lang(Nation,N29));
INSERT INTO Nation(NationName) VALUES (:lang(Nation,N30));
INSERT INTO Nation(NationName) VALUES (:lang(Nation,N31));
INSERT INTO Nation(NationName) VALUES (:lang(Nation,N32));
INSERT INTO Nation(NationName) VALUES (:lang(Nation,N33));
INSERT INTO Nation(NationName) VALUES (:lang(Nation,N34));
INSERT INTO Nation(NationName) VALUES (:lang(Nation,N35));
INSERT INTO Nation(NationName) VALUES (:lang(Nation,N36));
INSERT INTO Nation(NationName) VALUES (:lang(Nation,N37));
INSERT INTO Nation(NationName) VALUES (:lang(Nation,N38));
INSERT INTO Nation(NationName) VALUES (:lang(Nation,N39));
INSERT INTO Nation(NationName) VALUES (:lang(Nation,N40));
INSERT INTO Nation(NationName) VALUES (:lang(Nation,N41));
INSERT INTO Nation(NationName) VALUES (:lang(Nation,N42));
INSERT INTO Nation(NationName) VALUES (:lang(Nation,N43));
INSERT INTO Nation(NationName) VALUES (:lang(Nation,N44));
INSERT INTO Nation(NationName) VALUES (:lang(Nation,N45));
INSERT INTO Nation(NationName) VALUES (:lang(Nation,N46));
INSERT INTO Nation(NationName) VALUES (:lang(Nation,N47));
INSERT INTO Nation(NationName) VALUES (:lang(Nation,N48));
INSERT INTO Nation(NationName) VALUES (:lang(Nation,N49));
INSERT INTO Nation(NationName) VALUES (:lang(Nation,N50));
INSERT INTO Nation(NationName) VALUES (:lang(Nation,N51));
INSERT INTO Nation(NationName) VALUES (:lang(Nation,N52));
INSERT INTO Nation(NationName) VALUES (:lang(Nation,N53));
INSERT INTO Nation(NationName) VALUES (:lang(Nation,N54));
INSERT INTO Nation(NationName) VALUES (:lang(Nation,N55));
INSERT INTO Nation(NationName) VALUES (:lang(Nation,N56));

CREATE TABLE Province (
  iProvinceId {{IDENTITY}},
  ProvinceName varchar(100)
);
INSERT INTO Province(ProvinceName) VALUES (:lang(Province,P01));
INSERT INTO Province(ProvinceName) VALUES (:lang(Province,P02));
INSERT INTO Province(ProvinceName) VALUES (:lang(Province,P03));
INSERT INTO Province(ProvinceName) VALUES (:lang(Province,P04));
INSERT INTO Province(ProvinceName) VALUES (:lang(Province,P05));
INSERT INTO Province(ProvinceName) VALUES (:lang(Province,P06));
INSERT INTO Province(ProvinceName) VALUES (:lang(Province,P07));
INSERT INTO Province(ProvinceName) VALUES (:lang(Province,P08));
INSERT INTO Province(ProvinceName) VALUES (:lang(Province,P09));
INSERT INTO Province(ProvinceName) VALUES (:lang(Province,P10));
INSERT INTO Province(ProvinceName) VALUES (:lang(Province,P11));
INSERT INTO Province(ProvinceName) VALUES (:lang(Province,P12));
INSERT INTO Province(ProvinceName) VALUES (:lang(Province,P13));
INSERT INTO Province(ProvinceName) VALUES (:lang(Province,P14));
INSERT INTO Province(ProvinceName) VALUES (:lang(Province,P15));
INSERT INTO Province(ProvinceName) VALUES (:lang(Province,P16));
INSERT INTO Province(ProvinceName) VALUES (:lang(Province,P17));
INSERT INTO Province(ProvinceName) VALUES (:lang(Province,P18));
INSERT INTO Province(ProvinceName) VALUES (:lang(Province,P19));
INSERT INTO Province(ProvinceName) VALUES (:lang(Province,P20));
INSERT INTO Province(ProvinceName) VALUES (:lang(Province,P21));
INSERT INTO Province(ProvinceName) VALUES (:lang(Province,P22));
INSERT INTO Province(ProvinceName) VALUES (:lang(Province,P23));
INSERT INTO Province(ProvinceName) VALUES (:lang(Province,P24));
INSERT INTO Province(ProvinceName) VALUES (:lang(Province,P25));
INSERT INTO Province(ProvinceName) VALUES (:lang(Province,P26));
INSERT INTO Province(ProvinceName) VALUES (:lang(Province,P27));
INSERT INTO Province(ProvinceName) VALUES (:lang(Province,P28));
INSERT INTO Province(ProvinceName) VALUES (:lang(Province,P29));
INSERT INTO Province(ProvinceName) VALUES (:lang(Province,P30));
INSERT INTO Province(ProvinceName) VALUES (:lang(Province,P31));
INSERT INTO Province(ProvinceName) VALUES (:lang(Province,P32));
INSERT INTO Province(ProvinceName) VALUES (:lang(Province,P33));
INSERT INTO Province(ProvinceName) VALUES (:lang(Province,P34));

-- Controllers, one row per controller. Positions 0 to 4 and 10 are part of the definition;
-- positions 8 and 9 are kept free.
CREATE TABLE MJ_MacInfo (
  cMacId varchar(10) PRIMARY KEY,
  cMacSn varchar(7),
  vConnType varchar(10),
  vIP varchar(100),
  vCom varchar(10),
  cPassword varchar(10),
  iOverTimeOpen integer DEFAULT 0,
  SendKey varchar(10),
  vReserve1 varchar(50),
  vReserve2 varchar(50),
  vExposition varchar(100)
);

-- Doors, one row per door; positions 0 to 4 are part of the definition.
CREATE TABLE MJ_DoorInfo (
  cMacId varchar(10),
  cDoorId varchar(20) PRIMARY KEY,
  vDoorName varchar(50),
  CommandWay integer DEFAULT 3,
  Delay integer DEFAULT 3,
  bChnShow integer DEFAULT 0,
  bReaderBuzzer integer DEFAULT 0,
  bInOutConfirm integer DEFAULT 0,
  cBeginTime varchar(5) DEFAULT '00:00',
  iCommandWayBegin integer DEFAULT 0,
  cEndTime varchar(5) DEFAULT '00:00',
  iCommandWayEnd integer DEFAULT 0,
  iWeekIndex integer DEFAULT 0
);
CREATE INDEX ix_MJ_DoorInfo_cMacId ON MJ_DoorInfo(cMacId);

-- Readers, one row per reader; positions 0 to 3 and 5 are part of the definition.
CREATE TABLE MJ_ReadInfo (
  cMacId varchar(10),
  cDoorId varchar(20),
  cReadId integer,
  vImpact varchar(50),
  isApplyWork integer DEFAULT 0,
  isAndPassword integer DEFAULT 0,
  lImpact integer DEFAULT 1,
  bCards integer DEFAULT 0
);
CREATE INDEX ix_MJ_ReadInfo_cMacId ON MJ_ReadInfo(cMacId);
CREATE INDEX ix_MJ_ReadInfo_cDoorId ON MJ_ReadInfo(cDoorId);

-- The communication password of the network controllers (at most one row). Kept as typed: it is
-- sent to the controllers and offered, masked, as the search's default answer.
CREATE TABLE MJ_TcpMacPwd (
  vTcpPassword varchar(6)
);

-- Door passwords, at most two a door. Rows are added by position, so the column order is part of
-- the definition. Kept as the digits the controllers are sent.
CREATE TABLE MJ_MacPassword (
  cDoorID varchar(20),
  cPassword varchar(6)
);
CREATE UNIQUE INDEX ix_MJ_MacPassword ON MJ_MacPassword(cDoorID, cPassword);

-- Areas of doors; the root area has an empty vUperLayerId.
CREATE TABLE LayerInfo (
  cId {{IDENTITY}},
  vLayerId varchar(50) UNIQUE,
  vLayerName varchar(50),
  vUperLayerId varchar(50) DEFAULT '',
  vLayerManager varchar(50),
  vLayerMemo varchar(255)
);

-- Membership of doors in areas.
CREATE TABLE LayerDoorInfo (
  vLayerId varchar(50),
  vDoorId varchar(20)
);
CREATE INDEX ix_LayerDoorInfo_vDoorId ON LayerDoorInfo(vDoorId);

-- Map pictures, and the doors placed on them (the button's left and top edge, in twips from the
-- picture's top-left corner). Rows are added by position, so the column order is part of the
-- definition.
CREATE TABLE MJ_MacMap (
  iMapId {{IDENTITY}},
  cMapName varchar(50),
  vMapFile varchar(255)
);
CREATE TABLE MJ_MacMapDoor (
  cDoorId varchar(20),
  iMapId integer,
  iDoorLocationX integer DEFAULT 0,
  iDoorLocationY integer DEFAULT 0
);
CREATE UNIQUE INDEX ix_MJ_MacMapDoor ON MJ_MacMapDoor(cDoorId, iMapId);

-- Departments: the name is the key; vUpDepartId names the parent ('' for a root department).
CREATE TABLE Depart (
  vDepart varchar(50) PRIMARY KEY,
  vUpDepartId varchar(50) DEFAULT ''
);
CREATE INDEX ixDepartUp ON Depart(vUpDepartId);

-- The personnel register. A card is held in three forms (display, decimal, hex); all three are
-- '' when the person has no card. photo holds the image file's bytes, or NULL.
CREATE TABLE Employee (
  EId {{IDENTITY}},
  vEmp_id varchar(20) NOT NULL,
  vEmp_name varchar(50) DEFAULT '',
  vCardNo varchar(10) DEFAULT '',
  vCardNoD varchar(10) DEFAULT '',
  vCardNoH varchar(10) DEFAULT '',
  vDepart varchar(50),
  vDoorPassword varchar(10),
  dBeginDate date,
  dEndDate date,
  vEmpSex varchar(20),
  vEmpPosition varchar(50),
  dEmpBirthday date,
  vEmpEduBackground varchar(100),
  vEmpPoliticalBackground varchar(50),
  vEmpNation varchar(100),
  vEmpProvinceName varchar(100),
  vEmpIdentifyCode varchar(30),
  vEmpPhoneNO varchar(30),
  vEmpAddress varchar(200),
  dEmpWorkIn date,
  dEmpWorkOut date,
  EmpMemo varchar(255),
  photo {{BLOB}},
  bWorkAttend integer DEFAULT 1
);
CREATE UNIQUE INDEX ixEmployeeId ON Employee(vEmp_id);
CREATE UNIQUE INDEX ixEmployeeCardH ON Employee(vCardNoH) WHERE vCardNoH<>'';
CREATE INDEX ixEmployeeCard ON Employee(vCardNo);
CREATE INDEX ixEmployeeDepart ON Employee(vDepart);
CREATE INDEX ixEmployeeName ON Employee(vEmp_name);

-- Time zones. The first sixteen columns are addressed by position (the editor writes them, the
-- uploads read the two pass types by position), so their order is part of the definition.
-- Zones 0 and 1 are shipped and never changed by the windows: 0 never passes, 1 passes all day.
CREATE TABLE MJ_MacTime (
  cID integer PRIMARY KEY,
  iWeekIndex integer DEFAULT 127,
  iWeekInType integer DEFAULT 1,
  cBeginTime1 varchar(5) DEFAULT '00:00',
  cEndTime1 varchar(5) DEFAULT '00:00',
  cBeginTime2 varchar(5) DEFAULT '00:00',
  cEndTime2 varchar(5) DEFAULT '00:00',
  cBeginTime3 varchar(5) DEFAULT '00:00',
  cEndTime3 varchar(5) DEFAULT '00:00',
  iHolidayInType integer DEFAULT 1,
  cBeginTime4 varchar(5) DEFAULT '00:00',
  cEndTime4 varchar(5) DEFAULT '00:00',
  cBeginTime5 varchar(5) DEFAULT '00:00',
  cEndTime5 varchar(5) DEFAULT '00:00',
  cBeginTime6 varchar(5) DEFAULT '00:00',
  cEndTime6 varchar(5) DEFAULT '00:00',
  vName varchar(50) DEFAULT '',
  bLimit integer DEFAULT 0
);
INSERT INTO MJ_MacTime(cID,iWeekIndex,iWeekInType,cBeginTime1,cEndTime1,cBeginTime2,cEndTime2,cBeginTime3,cEndTime3,iHolidayInType,cBeginTime4,cEndTime4,cBeginTime5,cEndTime5,cBeginTime6,cEndTime6,vName,bLimit) VALUES (0,0,1,'00:00','00:00','00:00','00:00','00:00','00:00',1,'00:00','00:00','00:00','00:00','00:00','00:00',:lang(frmMacTime,ShippedZone0),0);
INSERT INTO MJ_MacTime(cID,iWeekIndex,iWeekInType,cBeginTime1,cEndTime1,cBeginTime2,cEndTime2,cBeginTime3,cEndTime3,iHolidayInType,cBeginTime4,cEndTime4,cBeginTime5,cEndTime5,cBeginTime6,cEndTime6,vName,bLimit) VALUES (1,127,1,'00:00','23:59','00:00','00:00','00:00','00:00',1,'00:00','23:59','00:00','00:00','00:00','00:00',:lang(frmMacTime,ShippedZone1),0);

-- Time groups: a time zone for each weekday. Groups 0 and 1 are shipped and never changed by the
-- windows: every day zone 0, every day zone 1.
CREATE TABLE MJ_MacTimeHeader (
  cTimeId integer PRIMARY KEY,
  vTimeName varchar(50) DEFAULT '',
  iSunday integer,
  iMonday integer,
  iTuesday integer,
  iWednesday integer,
  iThursday integer,
  iFriday integer,
  iSaturday integer,
  vTimeMemo varchar(255) DEFAULT ''
);
INSERT INTO MJ_MacTimeHeader(cTimeId,vTimeName,iSunday,iMonday,iTuesday,iWednesday,iThursday,iFriday,iSaturday,vTimeMemo) VALUES (0,:lang(frmMacTime,ShippedZone0),0,0,0,0,0,0,0,'');
INSERT INTO MJ_MacTimeHeader(cTimeId,vTimeName,iSunday,iMonday,iTuesday,iWednesday,iThursday,iFriday,iSaturday,vTimeMemo) VALUES (1,:lang(frmMacTime,ShippedZone1),1,1,1,1,1,1,1,'');

-- Access holidays: a fixed set of slots, changed in place. Row 0 is the clearing record (flag off,
-- no dates), sent by the clear; slots 1 to 20 are shipped off and empty.
CREATE TABLE MJ_Holiday (
  cHolidayId integer PRIMARY KEY,
  bWork integer DEFAULT 0,
  dBeginDate {{DATETIME}},
  dEndDate {{DATETIME}},
  mMemo varchar(255) DEFAULT ''
);
INSERT INTO MJ_Holiday(cHolidayId,bWork,mMemo) VALUES (0,0,'');
INSERT INTO MJ_Holiday(cHolidayId,bWork,mMemo) VALUES (1,0,'');
INSERT INTO MJ_Holiday(cHolidayId,bWork,mMemo) VALUES (2,0,'');
INSERT INTO MJ_Holiday(cHolidayId,bWork,mMemo) VALUES (3,0,'');
INSERT INTO MJ_Holiday(cHolidayId,bWork,mMemo) VALUES (4,0,'');
INSERT INTO MJ_Holiday(cHolidayId,bWork,mMemo) VALUES (5,0,'');
INSERT INTO MJ_Holiday(cHolidayId,bWork,mMemo) VALUES (6,0,'');
INSERT INTO MJ_Holiday(cHolidayId,bWork,mMemo) VALUES (7,0,'');
INSERT INTO MJ_Holiday(cHolidayId,bWork,mMemo) VALUES (8,0,'');
INSERT INTO MJ_Holiday(cHolidayId,bWork,mMemo) VALUES (9,0,'');
INSERT INTO MJ_Holiday(cHolidayId,bWork,mMemo) VALUES (10,0,'');
INSERT INTO MJ_Holiday(cHolidayId,bWork,mMemo) VALUES (11,0,'');
INSERT INTO MJ_Holiday(cHolidayId,bWork,mMemo) VALUES (12,0,'');
INSERT INTO MJ_Holiday(cHolidayId,bWork,mMemo) VALUES (13,0,'');
INSERT INTO MJ_Holiday(cHolidayId,bWork,mMemo) VALUES (14,0,'');
INSERT INTO MJ_Holiday(cHolidayId,bWork,mMemo) VALUES (15,0,'');
INSERT INTO MJ_Holiday(cHolidayId,bWork,mMemo) VALUES (16,0,'');
INSERT INTO MJ_Holiday(cHolidayId,bWork,mMemo) VALUES (17,0,'');
INSERT INTO MJ_Holiday(cHolidayId,bWork,mMemo) VALUES (18,0,'');
INSERT INTO MJ_Holiday(cHolidayId,bWork,mMemo) VALUES (19,0,'');
INSERT INTO MJ_Holiday(cHolidayId,bWork,mMemo) VALUES (20,0,'');

-- Timed door opening: one row per weekday, numbered as the controllers' clock numbers them
-- (1 Sunday to 7 Saturday); shipped with every interval empty (00:00 to 00:00).
CREATE TABLE MJ_MacTimeOpenDoor (
  iWeekId integer PRIMARY KEY,
  vWeekName varchar(50),
  cBeginTime1 varchar(5) DEFAULT '00:00',
  cEndTime1 varchar(5) DEFAULT '00:00',
  cBeginTime2 varchar(5) DEFAULT '00:00',
  cEndTime2 varchar(5) DEFAULT '00:00',
  cBeginTime3 varchar(5) DEFAULT '00:00',
  cEndTime3 varchar(5) DEFAULT '00:00',
  iWeekIndex integer DEFAULT 127
);
INSERT INTO MJ_MacTimeOpenDoor(iWeekId,vWeekName) VALUES (1,:lang(frmMacTimeGroup,Sunday));
INSERT INTO MJ_MacTimeOpenDoor(iWeekId,vWeekName) VALUES (2,:lang(frmMacTimeGroup,Monday));
INSERT INTO MJ_MacTimeOpenDoor(iWeekId,vWeekName) VALUES (3,:lang(frmMacTimeGroup,Tuesday));
INSERT INTO MJ_MacTimeOpenDoor(iWeekId,vWeekName) VALUES (4,:lang(frmMacTimeGroup,Wdnesday));
INSERT INTO MJ_MacTimeOpenDoor(iWeekId,vWeekName) VALUES (5,:lang(frmMacTimeGroup,Thursday));
INSERT INTO MJ_MacTimeOpenDoor(iWeekId,vWeekName) VALUES (6,:lang(frmMacTimeGroup,Friday));
INSERT INTO MJ_MacTimeOpenDoor(iWeekId,vWeekName) VALUES (7,:lang(frmMacTimeGroup,Saturday));

-- Access rights: one row per card and door; the column order is part of the definition (rows are
-- added by position). The card is the holder's 8-digit hex form.
CREATE TABLE MJ_MacPower (
  cCardNo varchar(10),
  cDoorId varchar(20),
  cTimeId integer
);
CREATE INDEX ix_MJ_MacPower_card ON MJ_MacPower(cCardNo, cDoorId);
CREATE INDEX ix_MJ_MacPower_door ON MJ_MacPower(cDoorId);

-- Temporary cards lent to visitors: Id is the card slot 0 to 99; the card in its three forms.
CREATE TABLE CardTempManage (
  Id integer PRIMARY KEY,
  vEmpId varchar(20) DEFAULT '',
  vEmpName varchar(50) DEFAULT '',
  vCardNo varchar(10) DEFAULT '',
  vCardNoD varchar(10) DEFAULT '',
  vCardNoH varchar(10) DEFAULT '',
  dBeginDate {{DATETIME}},
  dEndDate {{DATETIME}},
  EmpCompany varchar(100),
  VisitEmployee varchar(50),
  VisitDepart varchar(50),
  EmpSex varchar(20),
  dBirthday date,
  vEmpIdentyCode varchar(30),
  vEmpAddree varchar(200),
  EmpPic {{BLOB}},
  VisitCause varchar(255),
  VisitMemo varchar(255),
  VisitInfo varchar(255)
);
CREATE INDEX ix_CardTempManage_card ON CardTempManage(vCardNoH);

-- Temporary-card rights: Id is the temporary card (CardTempManage.Id), vCardNo its hex form.
CREATE TABLE CardTempPower (
  cId {{IDENTITY}},
  Id integer,
  vCardNo varchar(10),
  vDoorId varchar(20)
);
CREATE INDEX ix_CardTempPower_door ON CardTempPower(vDoorId, Id);

-- The cards of a door's in/out confirmation list (at most five), hex form.
CREATE TABLE MJ_MacInOutConfirm (
  vDoorId varchar(20),
  vCardNo varchar(10)
);
CREATE INDEX ix_MJ_MacInOutConfirm_door ON MJ_MacInOutConfirm(vDoorId);

-- Controller records. The three door-record tables are written without a column list, so the
-- column order is part of their definition. The unique key of a record is its identity
-- (controller, card, time, door or reader, raw status), never a language text: a record read
-- again after a change of language is still the row it was. An unregistered card's alarm (code
-- 144) carries its card only in vMemo, at the end between brackets, so that tail joins the key.
CREATE TABLE MJ_MacRecord (
  cCardNo varchar(10),
  dTime {{DATETIME}},
  cDoorId varchar(20),
  cReadId integer,
  cStatus varchar(50),
  vStatusType integer,
  vEmp_id varchar(20)
);
CREATE UNIQUE INDEX MJ_MacRecord_INDEX ON MJ_MacRecord(cCardNo, dTime, cDoorId, cReadId, vStatusType);
CREATE INDEX ix_MJ_MacRecord_dTime ON MJ_MacRecord(dTime);
CREATE INDEX ix_MJ_MacRecord_emp ON MJ_MacRecord(vEmp_id, dTime);
-- The server orders employee numbers by their characters (COLLATE "C", the same order as the
-- embedded engine); only an index of that collation serves the reports' order.
{{SERVER}}CREATE INDEX ix_MJ_MacRecord_empchars ON MJ_MacRecord(vEmp_id COLLATE "C", dTime);

CREATE TABLE MJ_MacANRecord (
  cMacId varchar(10),
  cDoorId varchar(20),
  dTime {{DATETIME}},
  iStatus integer,
  vMemo varchar(100)
);
CREATE UNIQUE INDEX MacANRecord_INDEX ON MJ_MacANRecord(cMacId, cDoorId, dTime, iStatus);
CREATE INDEX ix_MJ_MacANRecord_dTime ON MJ_MacANRecord(dTime);

CREATE TABLE MJ_MacJBRecord (
  cMacId varchar(10),
  cDoorId varchar(20),
  dTime {{DATETIME}},
  iStatus integer,
  vMemo varchar(100)
);
CREATE UNIQUE INDEX MJ_MacJBRecord_INDEX ON MJ_MacJBRecord(cMacId, cDoorId, dTime, iStatus,
  (CASE WHEN iStatus=144 THEN CASE WHEN substr(vMemo, length(vMemo)-9, 1)='[' THEN substr(vMemo, length(vMemo)-8)
   ELSE substr(vMemo, length(vMemo)-10) END ELSE '' END));
CREATE INDEX ix_MJ_MacJBRecord_dTime ON MJ_MacJBRecord(dTime);

-- Lift floor rights: one row per card (hex form) and lift controller; the floors as a 16-digit
-- hex mask (byte k floors 8k+1 .. 8k+8, lowest bit the lowest floor) and the time id 0 to 99.
CREATE TABLE MJ_LiftPowerInfo (
  vCardNo varchar(10) NOT NULL,
  cMacId varchar(10) NOT NULL,
  vPowerInfo varchar(16),
  cTimeId integer
);
CREATE UNIQUE INDEX ix_MJ_LiftPowerInfo_key ON MJ_LiftPowerInfo(vCardNo, cMacId);
CREATE INDEX ix_MJ_LiftPowerInfo_mac ON MJ_LiftPowerInfo(cMacId);

-- Lift settings: key=value lines (CR LF after each) of one lift controller.
CREATE TABLE MJ_LiftInfo (
  cLiftId varchar(10) PRIMARY KEY,
  vLiftInfo varchar(255),
  vLiftDescription varchar(255)
);

-- Lift records of registered cards (hex form) and of unregistered cards (all three forms).
CREATE TABLE MJ_LiftRecords (
  vCardNo varchar(10),
  dTime {{DATETIME}},
  iFlag integer,
  vMacSn varchar(7),
  mDescription varchar(255)
);
CREATE INDEX ix_MJ_LiftRecords_card ON MJ_LiftRecords(vCardNo, dTime);

CREATE TABLE MJ_LiftBJRecords (
  vCardNo varchar(10),
  vCardNoD varchar(10),
  vCardNoH varchar(10),
  dTime {{DATETIME}},
  iFlag integer,
  vMacSn varchar(7),
  mDescription varchar(255)
);
CREATE INDEX ix_MJ_LiftBJRecords_card ON MJ_LiftBJRecords(vCardNo, dTime);

-- Timed tasks: the day of entry with the task's hour and minute, and the type text
-- ("1 - ", "2 - " or "3 - " and a description). Rows are added by position.
CREATE TABLE AutomatismServe (
  dTime {{DATETIME}},
  vServeType varchar(100)
);

-- The in/out people work table: each person's newest passage of the last build.
CREATE TABLE DoorInOutPersonDistribute (
  vCardNo varchar(10),
  vCardNoD varchar(10),
  vCardNoH varchar(10),
  vEmpId varchar(20),
  vEmpName varchar(50),
  vDepart varchar(50),
  dTime {{DATETIME}},
  vDoorId varchar(20),
  ReaderId integer,
  InOutType integer,
  EmpDescribtion varchar(255),
  mPrisonAreaMemo varchar(255)
);

-- Interlock and anti-passback ("Return") codes of a controller, at most one row per controller.
CREATE TABLE MJ_MoreTool (
  cMacId varchar(10) PRIMARY KEY,
  iMacType integer,
  cLocks varchar(2) DEFAULT '',
  isReturn integer DEFAULT 0,
  cReturn varchar(2) DEFAULT ''
);

-- Cards that may open a door first; the column order is part of the definition.
CREATE TABLE MJ_MacFirstOpenDoor (
  cCardNo varchar(10),
  cDoorId varchar(20),
  UNIQUE (cCardNo, cDoorId)
);
CREATE INDEX ix_MJ_MacFirstOpenDoor_cDoorId ON MJ_MacFirstOpenDoor(cDoorId);

-- Multi-card opening of a door: the group size and the number of cards needed together.
CREATE TABLE MJ_MacMoreCards (
  cDoorId varchar(20) PRIMARY KEY,
  iTotalCards integer DEFAULT 0,
  iNeedCards integer DEFAULT 0
);

-- The cards of a door's multi-card group; iCardOrder keeps the order they were stored in.
CREATE TABLE MJ_MacMoreCardsInfo (
  cDoorId varchar(20),
  vCardNo varchar(10),
  iCardOrder {{IDENTITY}}
);
CREATE INDEX ix_MJ_MacMoreCardsInfo_cDoorId ON MJ_MacMoreCardsInfo(cDoorId);

-- The four alarm outputs of a controller's extension board; iFPort must stay the third column.
CREATE TABLE MJ_MacExtensionBoard (
  cMacId varchar(10),
  cDoorId varchar(20) DEFAULT '',
  iFPort integer,
  cSource varchar(6) DEFAULT '000000',
  cEvents varchar(14) DEFAULT '00000000000000',
  iTimeOut integer DEFAULT 10,
  PRIMARY KEY (cMacId, iFPort)
);

-- The fixed shift: one row, read by the attendance calculation on every day without a schedule
-- row. Minutes and CardType are whole numbers, the day fractions real, times 'HH:MM'. A row added
-- in two-swipe mode leaves period 2 at 0 minutes and empty times, which the calculation can read.
CREATE TABLE shifts (
  LateIgnore integer DEFAULT 0,
  LateCalHrs integer DEFAULT 0,
  cLateCalHrs real DEFAULT 0,
  LeaveIgnore integer DEFAULT 0,
  LeaveCalHrs integer DEFAULT 0,
  cLeaveCalHrs real DEFAULT 0,
  DeferMins integer DEFAULT 0,
  CardType integer DEFAULT 2,
  ahead1 integer DEFAULT 0,
  beginTime1 varchar(5) DEFAULT '',
  endTime1 varchar(5) DEFAULT '',
  delay1 integer DEFAULT 0,
  ahead2 integer DEFAULT 0,
  beginTime2 varchar(5) DEFAULT '',
  endTime2 varchar(5) DEFAULT '',
  delay2 integer DEFAULT 0
);
-- Shipped as the window shows it over an empty table: two swipes, 08:00 to 18:00.
INSERT INTO shifts(LateIgnore,LateCalHrs,cLateCalHrs,LeaveIgnore,LeaveCalHrs,cLeaveCalHrs,DeferMins,CardType,ahead1,beginTime1,endTime1,delay1,ahead2,beginTime2,endTime2,delay2) VALUES (0,0,0,0,0,0,0,2,30,'08:00','18:00',60,0,'','',0);

-- The weekend rule of the fixed shift (first row): 1 rest day, 2 morning worked, 3 work day.
-- Shipped as rest days, what the holiday window shows over an empty table.
CREATE TABLE HolidayWeek (
  iSatDay integer,
  iSunDay integer
);
INSERT INTO HolidayWeek(iSatDay,iSunDay) VALUES (1,1);

-- Named holidays, one row per day; cFrom and cTo hold the half-day texts, whose last character
-- but one is the code (1 morning, 2 afternoon).
CREATE TABLE Holiday (
  vName varchar(50) NOT NULL,
  dBeginDate date NOT NULL,
  cFrom varchar(20) DEFAULT '',
  dEndDate date,
  cTo varchar(20) DEFAULT '',
  vMemo varchar(255) DEFAULT '',
  UNIQUE (vName, dBeginDate)
);
CREATE INDEX ix_Holiday_dates ON Holiday(dBeginDate, dEndDate);

-- Leave types: a type's position in ID order names its leave column (at most 19 types).
CREATE TABLE RegleaveType (
  ID {{IDENTITY}},
  cRegleaveType varchar(50) NOT NULL UNIQUE
);

-- Rotating shifts. The first 23 columns are read and written by position, so their order is part
-- of the definition. Sign flags 0/1, overtime flags 'Y'/'N', times 'HH:MM' (hours up to 47).
CREATE TABLE MoreShift (
  MoreShiftID integer PRIMARY KEY,
  MoreShiftName varchar(50) DEFAULT '',
  CardType integer DEFAULT 2,
  beginTime1 varchar(5) DEFAULT '00:00',
  endTime1 varchar(5) DEFAULT '00:00',
  IsOverTime1 varchar(1) DEFAULT 'N',
  beginTime2 varchar(5) DEFAULT '00:00',
  endTime2 varchar(5) DEFAULT '00:00',
  IsOverTime2 varchar(1) DEFAULT 'N',
  beginTime3 varchar(5) DEFAULT '00:00',
  endTime3 varchar(5) DEFAULT '00:00',
  IsOverTime3 varchar(1) DEFAULT 'N',
  beginTime4 varchar(5) DEFAULT '00:00',
  endTime4 varchar(5) DEFAULT '00:00',
  IsOverTime4 varchar(1) DEFAULT 'N',
  bSignIn1 integer DEFAULT 1,
  bSignOut1 integer DEFAULT 1,
  bSignIn2 integer DEFAULT 1,
  bSignOut2 integer DEFAULT 1,
  bSignIn3 integer DEFAULT 1,
  bSignOut3 integer DEFAULT 1,
  bSignIn4 integer DEFAULT 1,
  bSignOut4 integer DEFAULT 1,
  LateIgnore integer DEFAULT 5,
  LeaveIgnore integer DEFAULT 5,
  AheadAndDelay integer DEFAULT 60,
  DeferMins integer DEFAULT 60,
  OverTimeMins integer DEFAULT 360
);

-- Shift rules: a cycle of up to 100 days, each day a rotating shift or 0 for a rest day; an empty
-- day has no body row, and one day number holds one row.
CREATE TABLE MoreShiftRuleHead (
  MoreShiftRuleID integer PRIMARY KEY,
  Name varchar(50) DEFAULT ''
);
CREATE TABLE MoreShiftRuleBody (
  MoreShiftRuleID integer NOT NULL,
  MoreShiftRuleRow integer NOT NULL,
  MoreShiftID integer,
  UNIQUE (MoreShiftRuleID, MoreShiftRuleRow)
);
CREATE INDEX ix_MoreShiftRuleBody_shift ON MoreShiftRuleBody(MoreShiftID);

-- The day schedule: one row per employee and day, the rotating shift or 0 for a rest day; a day
-- without a row follows the fixed shift. Rows are inserted by position.
CREATE TABLE MoreShiftSchcme (
  vEmp_ID varchar(20) NOT NULL,
  EmpShiftDate date NOT NULL,
  MoreShiftID integer,
  UNIQUE (vEmp_ID, EmpShiftDate)
);
CREATE INDEX ix_MoreShiftSchcme_date ON MoreShiftSchcme(EmpShiftDate);
CREATE INDEX ix_MoreShiftSchcme_shift ON MoreShiftSchcme(MoreShiftID);
{{SERVER}}CREATE INDEX ix_MoreShiftSchcme_empchars ON MoreShiftSchcme(vEmp_ID COLLATE "C", EmpShiftDate);

-- Registered leave, one row per entry; the columns are filled by position.
CREATE TABLE Regleave (
  cId varchar(14),
  emp_id varchar(20),
  begin_time {{DATETIME}},
  end_time {{DATETIME}},
  type_id integer,
  leave_cause varchar(255) DEFAULT ''
);
CREATE INDEX ix_Regleave_emp ON Regleave(emp_id, begin_time);
-- One entry per leave number: a number two workstations issued at once is stored only once.
CREATE UNIQUE INDEX ux_Regleave_cId ON Regleave(cId);
CREATE INDEX ix_Regleave_begin ON Regleave(begin_time);

-- Manual sign-ins, which the attendance calculation takes like swipes. Several rows share a number.
CREATE TABLE SignCard (
  cId varchar(14),
  emp_id varchar(20),
  sign_time {{DATETIME}},
  signcard_cause varchar(255) DEFAULT ''
);
CREATE INDEX ix_SignCard_emp ON SignCard(emp_id, sign_time);
CREATE INDEX ix_SignCard_time ON SignCard(sign_time);

-- The swipe work list of the attendance calculation: one row per employee and instant, inserted
-- by position; flag 1 once a day's sign-in or sign-out took it.
CREATE TABLE timerecords (
  card_id varchar(20),
  emp_id varchar(20),
  sign_time {{DATETIME}},
  iDayOrder integer,
  flag integer DEFAULT 0
);
CREATE INDEX ix_timerecords_emp ON timerecords(emp_id, sign_time);

-- Day results of the attendance calculation. The numbers are kept as the texts the calculation
-- writes (12.00, 0.7, 0.25); the leave columns are addressed by position, the n-th leave type's
-- days in fRegType<n>. The swipe columns also hold the language's holiday and rest markers.
CREATE TABLE WorkReportDay (
  vEmp_id varchar(20) NOT NULL,
  dDate date NOT NULL,
  ShiftID varchar(50) DEFAULT '',
  CardCi integer DEFAULT 0,
  cRin1 varchar(50) DEFAULT '',
  cRout1 varchar(50) DEFAULT '',
  cRin2 varchar(50) DEFAULT '',
  cRout2 varchar(50) DEFAULT '',
  cRin3 varchar(50) DEFAULT '',
  cRout3 varchar(50) DEFAULT '',
  cRin4 varchar(50) DEFAULT '',
  cRout4 varchar(50) DEFAULT '',
  fLate varchar(20) DEFAULT '0',
  fLeave varchar(20) DEFAULT '0',
  fOverTime varchar(20) DEFAULT '0',
  fAbsent varchar(20) DEFAULT '0',
  vMemo varchar(255) DEFAULT '',
  fRegType1 varchar(20) DEFAULT '0',
  fRegType2 varchar(20) DEFAULT '0',
  fRegType3 varchar(20) DEFAULT '0',
  fRegType4 varchar(20) DEFAULT '0',
  fRegType5 varchar(20) DEFAULT '0',
  fRegType6 varchar(20) DEFAULT '0',
  fRegType7 varchar(20) DEFAULT '0',
  fRegType8 varchar(20) DEFAULT '0',
  fRegType9 varchar(20) DEFAULT '0',
  fRegType10 varchar(20) DEFAULT '0',
  fRegType11 varchar(20) DEFAULT '0',
  fRegType12 varchar(20) DEFAULT '0',
  fRegType13 varchar(20) DEFAULT '0',
  fRegType14 varchar(20) DEFAULT '0',
  fRegType15 varchar(20) DEFAULT '0',
  fRegType16 varchar(20) DEFAULT '0',
  fRegType17 varchar(20) DEFAULT '0',
  fRegType18 varchar(20) DEFAULT '0',
  fRegType19 varchar(20) DEFAULT '0',
  UNIQUE (vEmp_id, dDate)
);
CREATE INDEX ix_WorkReportDay_date ON WorkReportDay(dDate);
{{SERVER}}CREATE INDEX ix_WorkReportDay_empchars ON WorkReportDay(vEmp_id COLLATE "C", dDate);

-- Month results: one row per employee and month text ("2024-3"); seven named columns, then the
-- nineteen leave columns and the holiday days in fRegType20.
CREATE TABLE WorkReportMonth (
  vEmp_id varchar(20) NOT NULL,
  YM varchar(10) NOT NULL,
  iMonthDay integer DEFAULT 0,
  iLateCe integer DEFAULT 0,
  iLeaveCe integer DEFAULT 0,
  fAbsent varchar(20) DEFAULT '0.00',
  fOverTime varchar(20) DEFAULT '0.00',
  fRegType1 varchar(20) DEFAULT '0.00',
  fRegType2 varchar(20) DEFAULT '0.00',
  fRegType3 varchar(20) DEFAULT '0.00',
  fRegType4 varchar(20) DEFAULT '0.00',
  fRegType5 varchar(20) DEFAULT '0.00',
  fRegType6 varchar(20) DEFAULT '0.00',
  fRegType7 varchar(20) DEFAULT '0.00',
  fRegType8 varchar(20) DEFAULT '0.00',
  fRegType9 varchar(20) DEFAULT '0.00',
  fRegType10 varchar(20) DEFAULT '0.00',
  fRegType11 varchar(20) DEFAULT '0.00',
  fRegType12 varchar(20) DEFAULT '0.00',
  fRegType13 varchar(20) DEFAULT '0.00',
  fRegType14 varchar(20) DEFAULT '0.00',
  fRegType15 varchar(20) DEFAULT '0.00',
  fRegType16 varchar(20) DEFAULT '0.00',
  fRegType17 varchar(20) DEFAULT '0.00',
  fRegType18 varchar(20) DEFAULT '0.00',
  fRegType19 varchar(20) DEFAULT '0.00',
  fRegType20 double precision DEFAULT 0,
  PRIMARY KEY (vEmp_id, YM)
);
-- Meeting places: one row per reader of a place; the name is the place's key.
CREATE TABLE MessageAddr (
  vMeetingAddrName varchar(50) NOT NULL,
  cMacId varchar(10) NOT NULL,
  cReaderId integer NOT NULL,
  UNIQUE (vMeetingAddrName, cMacId, cReaderId)
);

-- Meetings, numbered yyyyMMdd_HHmmss when they are begun; the three times share the meeting's day.
CREATE TABLE Meeting (
  MeetingNO varchar(20) NOT NULL UNIQUE,
  MeetingName varchar(50),
  MeetingAddress varchar(50),
  MeetingDateTime {{DATETIME}},
  SignBeginTime {{DATETIME}},
  SignEndTime {{DATETIME}},
  MeetingContent varchar(500),
  MeetingMemo varchar(500)
);

-- The attendees of a meeting with role and seat, and the hand mark: 0 none, 1 signed, 2 on leave.
CREATE TABLE MeetingSign (
  vMeetingNO varchar(20) NOT NULL,
  vEmpId varchar(20) NOT NULL,
  vMeetingIdenty integer,
  vSeatNO integer DEFAULT 0,
  vSignWay integer DEFAULT 0,
  vSignTime {{DATETIME}},
  UNIQUE (vMeetingNO, vEmpId)
);

-- The sign counters of a meeting per role, rebuilt by every recount.
CREATE TABLE MeetingAnalysis (
  vMeetingNO varchar(20) NOT NULL,
  vMeetingIdentfy integer NOT NULL,
  vNeedSign integer NOT NULL DEFAULT 0,
  vActualySign integer NOT NULL DEFAULT 0,
  vRegLeave integer NOT NULL DEFAULT 0,
  vAbsent integer NOT NULL DEFAULT 0,
  vLate integer NOT NULL DEFAULT 0,
  UNIQUE (vMeetingNO, vMeetingIdentfy)
);

-- The attendee roles, ids 0 to 5, named in the chosen language.
CREATE TABLE MeetingIdentfy (
  vMeetingIdentId integer PRIMARY KEY,
  vMeetingIdentName varchar(50) NOT NULL UNIQUE
);
INSERT INTO MeetingIdentfy(vMeetingIdentId,vMeetingIdentName) VALUES (0,:lang(MeetingIdentfy,Ident0));
INSERT INTO MeetingIdentfy(vMeetingIdentId,vMeetingIdentName) VALUES (1,:lang(MeetingIdentfy,Ident1));
INSERT INTO MeetingIdentfy(vMeetingIdentId,vMeetingIdentName) VALUES (2,:lang(MeetingIdentfy,Ident2));
INSERT INTO MeetingIdentfy(vMeetingIdentId,vMeetingIdentName) VALUES (3,:lang(MeetingIdentfy,Ident3));
INSERT INTO MeetingIdentfy(vMeetingIdentId,vMeetingIdentName) VALUES (4,:lang(MeetingIdentfy,Ident4));
INSERT INTO MeetingIdentfy(vMeetingIdentId,vMeetingIdentName) VALUES (5,:lang(MeetingIdentfy,Ident5));

-- Guard patrol. The two calculation parameters in minutes: 1 the on-time tolerance, 2 the match
-- window around a checkpoint's expected time; only ever updated.
CREATE TABLE PatrolSetting (
  cId integer PRIMARY KEY,
  cParam double precision
);
INSERT INTO PatrolSetting(cId,cParam) VALUES (1,5);
INSERT INTO PatrolSetting(cId,cParam) VALUES (2,15);

-- The guards, by employee number.
CREATE TABLE PatrolMan (
  vEmp_Id varchar(20) PRIMARY KEY
);

-- The readers that serve as checkpoints; written without a column list, so the order counts.
CREATE TABLE PatrolReader (
  cMacId varchar(10) NOT NULL,
  cReaderId integer NOT NULL,
  UNIQUE (cMacId, cReaderId)
);

-- Routes and their stops; ascending cId is the order of a route's stops.
CREATE TABLE PatrolRoute (
  cRouteId integer PRIMARY KEY,
  RouteName varchar(50),
  RouteDescription varchar(50)
);
CREATE TABLE PatrolRouteDetail (
  cId {{IDENTITY}},
  cRouteId integer,
  cMacId varchar(10),
  cReaderId integer,
  cInterval double precision
);
CREATE INDEX ix_PatrolRouteDetail_route ON PatrolRouteDetail(cRouteId, cId);

-- Dated tasks: a guard walks a route from a start time; route 0 makes the day a rest day.
CREATE TABLE PatrolTask (
  cId {{IDENTITY}},
  vEmp_Id varchar(20),
  vRouteId integer,
  dDateTime {{DATETIME}}
);
CREATE INDEX ix_PatrolTask_emp ON PatrolTask(vEmp_Id, dDateTime);
CREATE INDEX ix_PatrolTask_time ON PatrolTask(dDateTime);

-- One result per expected checkpoint visit; YMD is the day as yyyy-MM-dd text.
CREATE TABLE PatrolReportDetail (
  vEmp_Id varchar(20),
  YMD varchar(10),
  cPatrolId integer,
  dPatrolTime {{DATETIME}},
  cMacId varchar(10),
  cReaderId integer,
  dPatrolSignTime {{DATETIME}},
  vMemo varchar(50),
  iResultType integer
);
CREATE INDEX ix_PatrolReportDetail_emp ON PatrolReportDetail(vEmp_Id, YMD, dPatrolTime);
{{SERVER}}CREATE INDEX ix_PatrolReportDetail_empchars ON PatrolReportDetail(vEmp_Id COLLATE "C", YMD, dPatrolTime);
CREATE INDEX ix_PatrolReportDetail_day ON PatrolReportDetail(YMD);

-- A guard's counts of one month; YM is the month as the run names it ("2024-3").
CREATE TABLE PatrolReportMonth (
  vEmp_Id varchar(20) NOT NULL,
  YM varchar(10) NOT NULL,
  iMonthDay smallint,
  iNormalTotal integer,
  iLeaveTotal integer,
  iLateTotal integer,
  iAbsentTotal integer,
  UNIQUE (vEmp_Id, YM)
);

-- Meals. Settings rows by cId: 1 the counting rule (cValue) and its interval in seconds
-- (cParameter); 2 to 5 breakfast, lunch, supper and night snack with their period ("HH:mm"),
-- enabled flag, price and name; 6 the record-type option. Shipped empty: the window's defaults hold.
CREATE TABLE MealSetting (
  cId integer PRIMARY KEY,
  cValue integer,
  BeginTime varchar(5),
  EndTime varchar(5),
  cParameter double precision,
  cUnit varchar(50)
);

-- The canteen readers: a controller and a reader number on it.
CREATE TABLE MealReader (
  cMacId varchar(10) NOT NULL,
  cReaderId integer NOT NULL,
  UNIQUE (cMacId, cReaderId)
);

-- One row per meal swipe; vMealName is the kind 2 to 5, vMacId the door's controller. Inserted
-- by position, so the order counts.
CREATE TABLE MealDetail (
  vEmp_id varchar(20),
  dMealTime {{DATETIME}},
  vMealName integer,
  vMealReader integer,
  vMacId varchar(10)
);
-- No index on the time alone: each employee's calculation would rewrite its pages all over the
-- table; the reports read by employee, and a month's deletion reads the table through.
CREATE INDEX ix_MealDetail_emp ON MealDetail(vEmp_id, dMealTime);
{{SERVER}}CREATE INDEX ix_MealDetail_empchars ON MealDetail(vEmp_id COLLATE "C", dMealTime);

-- Staging rows of the meal calculation, the columns of MealDetail.
CREATE TABLE MealDetailTmp (
  vEmp_id varchar(20),
  dMealTime {{DATETIME}},
  vMealName integer,
  vMealReader integer,
  vMacId varchar(10)
);

-- The door records of the employee in calculation, refilled for each one; the card column is
-- rewritten by a card change like any other.
CREATE TABLE TimeMealRecordsTmp (
  cCardNo varchar(10),
  vEmp_id varchar(20),
  dTime {{DATETIME}},
  cReadId integer,
  cDoorId varchar(20),
  cStatus varchar(50),
  vStatusType integer
);

-- An employee's meals of a month text ("2024-3"); the price is the sum of the rounded meal prices.
CREATE TABLE MealTotal (
  vEmp_id varchar(20) NOT NULL,
  YM varchar(10) NOT NULL,
  iMonthDay integer DEFAULT 0,
  Breakfast integer DEFAULT 0,
  Lunch integer DEFAULT 0,
  Supper integer DEFAULT 0,
  NightSnack integer DEFAULT 0,
  TotalPrice numeric(14,2) DEFAULT 0,
  UNIQUE (vEmp_id, YM)
);

-- A canteen reader's meals of a month text; the price is count times price, unrounded.
CREATE TABLE MealPlaceTotal (
  cMacId varchar(10) NOT NULL,
  cReaderId integer NOT NULL,
  YM varchar(10) NOT NULL,
  iMonthDay integer DEFAULT 0,
  Breakfast integer DEFAULT 0,
  Lunch integer DEFAULT 0,
  Supper integer DEFAULT 0,
  NightSnack integer DEFAULT 0,
  TotalPrice double precision DEFAULT 0,
  UNIQUE (cMacId, cReaderId, YM)
);
