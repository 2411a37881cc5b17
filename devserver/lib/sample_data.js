// The sample events the development servers serve: configurations, sessions with topics and files,
// registrations of the demo users.

export const tenantCode = 'NVK';

// The demo users of the sign-in page. Their registrations live in the event API.
export const demoUsers = [
  { sub: 'admin', role: 'administrator', firstName: 'Ada', lastName: 'Admin', email: 'admin@demo.invalid', adminRoles: ['Admin'], isPaid: 1, code: '1001' },
  { sub: 'speaker', role: 'speaker, registration paid', firstName: 'Sam', lastName: 'Speaker', email: 'speaker@demo.invalid', adminRoles: [], isPaid: 1, code: '1002' },
  { sub: 'unpaid', role: 'speaker, registration not paid', firstName: 'Una', lastName: 'Unpaid', email: 'unpaid@demo.invalid', adminRoles: [], isPaid: 0, code: '1003' },
];

const dates = ['2026-05-04', '2026-05-05', '2026-05-06'];
const venues = [
  { id: 'v1', name: 'Hall A' }, { id: 'v2', name: 'Hall B' }, { id: 'v3', name: 'Hall C' },
  { id: 'v4', name: 'Auditorium' }, { id: 'v5', name: 'Room 101' }, { id: 'v6', name: null },
];
const themes = ['Structural heart', 'Heart failure', 'Imaging', 'Arrhythmia', 'Prevention'];

// "H:mm" of `minutes` after `hour` o'clock: a talk that runs past the hour ends in the next one.
function clock(hour, minutes) {
  return `${hour + Math.floor(minutes / 60)}:${String(minutes % 60).padStart(2, '0')}`;
}

function person(n, role) {
  const first = ['Ana', 'Ben', 'Chen', 'Dara', 'Eli', 'Femi', 'Gil', 'Hana'][n % 8];
  const last = ['Lee', 'Moreau', 'Wang', 'Okafor', 'Silva', 'Novak', 'Ito', 'Berg'][(n * 3) % 8];
  return {
    id: `p${n}`, barcode: String(2000 + n), firstName: first, lastName: last, title: n % 3 === 0 ? 'Prof.' : 'Dr.',
    displayName: `${first} ${last}`, email: `${first.toLowerCase()}.${last.toLowerCase()}@demo.invalid`,
    institution: { name: 'University Hospital', department: role, position: null },
  };
}

// About 60 sessions over 3 dates and 6 venues, 3 to 6 topics each; some topics and files inactive.
export function makeSessions(eventShortCode, fileBase) {
  const sessions = [];
  let topicNumber = 0;
  for (let s = 0; s < 60; s++) {
    const date = dates[s % dates.length];
    const venue = venues[s % venues.length];
    const hour = 8 + Math.floor(s / 6) % 10;
    const code = `${eventShortCode}-S${String(s + 1).padStart(2, '0')}`;
    const topics = [];
    const count = 3 + (s % 4);
    for (let t = 0; t < count; t++) {
      topicNumber++;
      const speaker = person(topicNumber, 'Speaker');
      const id = `${eventShortCode}-T${String(topicNumber).padStart(3, '0')}`;
      const uploaded = topicNumber % 3 !== 0;
      // Named as uploads are: "<session code>/<two-digit sequence>.<time>.<file name>", stored
      // under the event's folder, so that copies land in the session's folder.
      const sequence = String(t + 1).padStart(2, '0');
      const current = `${code}/${sequence}.20260420-100000.${id}.pdf`;
      const previous = `${code}/${sequence}.20260418-090000.${id}-old.pptx`;
      const files = uploaded ? [
        { active: true, deleted: false, _id: `${id}-F1`, created: '2026-04-20T10:00:00.000Z',
          fullpath: `${fileBase}/${current}`, name: current },
        { active: topicNumber % 5 === 0, deleted: false, _id: `${id}-F0`, created: '2026-04-18T09:00:00.000Z',
          fullpath: `${fileBase}/${previous}`, name: previous },
      ] : [];
      topics.push({
        _id: id, id, speaker, speakerId: speaker.barcode, active: t !== count - 1 || s % 7 !== 0, newVersion: false,
        sessionId: `s${s + 1}`, topicId: id, date, eventShortCode, sessionCode: code, type: 'talk',
        theme: themes[s % themes.length], venueId: venue.id, venue: venue.name,
        name: `${themes[s % themes.length]}: case ${t + 1}`, startTime: clock(hour, t * 15),
        endTime: clock(hour, t * 15 + 12), sequence: t + 1, duration: 12, questionDuration: 3,
        uploadedTime: uploaded ? '2026-04-20T10:00:00.000Z' : null, note: t === 0 ? 'Please load the video on slide 4' : null,
        files, allowRecord: true, consent: uploaded,
      });
    }
    sessions.push({
      _id: `s${s + 1}`, code, startTime: clock(hour, 0), endTime: clock(hour, count * 15), date,
      eventShortCode, chairmans: [person(900 + s, 'Chair')], panelists: [], category: 'Scientific',
      populateTopics: topics, remark: null, remarks: [], subspecialty: 'Cardiology', type: 'session',
      theme: themes[s % themes.length], sypnosis: `Session ${s + 1} on ${themes[s % themes.length].toLowerCase()}.`,
      venueId: venue.id, venue: venue.name, url: null,
    });
  }
  return sessions;
}

export function makeRegistrations(eventShortCode) {
  return demoUsers.map((user) => ({
    id: `reg-${user.sub}`, active: true, created: Date.UTC(2026, 0, 10), creator: 'import', country: 'CH', deleted: false,
    eventShortCode, eventRegistrationCode: user.code, email: user.email, firstName: user.firstName, lastName: user.lastName,
    modified: null, oAuthIntegratorCode: user.sub, remarks: [], roles: ['delegate'], tenantCode, title: 'Dr.',
    walletItems: [], isPaid: user.isPaid, adminRoles: user.adminRoles,
  }));
}

// The event configuration record of an event, pointing at these servers.
export function makeConfiguration({ id, eventShortCode, engine, addresses }) {
  const storage = engine === 'minio'
    ? { allowMultiple: true, engine: 'minio', minio: { folder: eventShortCode, name: 'stavo', endPoint: '127.0.0.1', port: addresses.objectStorePort, useSSL: false, service: 'minio' }, allowFileTypes: ['pdf', 'pptx', 'key', 'mp4'], customMime: { key: 'application/x-iwork-keynote-sffkey' } }
    : { allowMultiple: true, engine: 'com.amazon.aws.s3', 'com.amazon.aws.s3': { folder: eventShortCode, name: 'stavo', service: 's3', serverHost: addresses.objectStore, signName: null, clientAppId: null, signSecret: null }, allowFileTypes: ['pdf', 'pptx', 'key', 'mp4'], customMime: {} };
  return {
    id, active: true,
    appSetting: { dashboard: true, checkPaid: true, messageNotPaid: 'Registration fee not paid', messageWelcome: `Welcome to ${eventShortCode}`,
      recordQuestion: 'May the session be recorded?', uploadQuestion: 'May the file be shared with the hall?',
      speakerReadyRoomName: 'Speaker Ready Room', blinkSecond: 5, namespace: 'com.norvake.stavoApp', timerNamespace: 'com.norvake.timer' },
    created: Date.UTC(2026, 0, 1), creator: 'devserver', deleted: false,
    endpoint: {
      authorizationUrl: `${addresses.api}/oauth/authorize`, eventRegistrationUrl: `${addresses.api}/api/registrations`,
      exportUrl: null, fileUrl: addresses.objectStore, logoutUrl: `${addresses.api}/oauth/revoke`, profileUrl: `${addresses.api}/api/profile`,
      sessionUrl: `${addresses.api}/api/sessions`, socketUrl: addresses.mainSocket, tokenUrl: `${addresses.api}/oauth/token`,
      topicUrl: `${addresses.api}/api/topics`, getS3UploadUrl: `${addresses.api}/api/upload-url`, hintsUrl: `${addresses.api}/hints.html`,
      macosUpdateUrl: null, windowsUpdateUrl: null, timerSocketUrl: addresses.timerSocket,
    },
    event: { id: `ev-${eventShortCode}`, active: true, eventBegin: Date.UTC(2026, 4, 4), eventEnd: Date.UTC(2026, 4, 6), eventShortCode,
      name: `Demo Congress ${eventShortCode}`, systemData: [], tenantCode },
    eventShortCode, stavoCode: `stavo-${eventShortCode}`, mode: 'live', modified: null, qrCodeRegExp: null, remarks: [],
    storage, tenantCode, tickets: [],
    oAuth: { provider: 'Norvake', redirectUri: null, clientSecret: null, scopes: ['openid', 'profile'], clientId: 'stavo-desktop', windows: null },
  };
}
