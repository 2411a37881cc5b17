// What the speaker page needs of the sample events: a registration for every speaker (its id is
// the topics' "speakerId"), topics of the demo users in every state the page shows, event variants
// for the upload rules, and the hint picture.

import { hintPicture } from './hint_picture.js';
import { tenantCode } from './sample_data.js';

// Event IDs of the variants of "DEMO2026" (same event, same data, other rules): what each changes.
export const speakerDemoVariants = {
  'DEMO2026-SINGLE': (config) => { config.storage.allowMultiple = false; },
  'DEMO2026-NOPAY': (config) => { config.appSetting.checkPaid = false; },
  'DEMO2026-NOSTORE': (config) => { config.storage = null; },
  'DEMO2026-NOFOLDER': (config) => { config.storage['com.amazon.aws.s3'].folder = null; },
  'DEMO2026-NOHINT': (config) => { config.endpoint.hintsUrl = null; },
  'DEMO2026-TYPES': (config) => {
    config.storage.allowFileTypes = ['application/pdf', 'application/vnd.openxmlformats-officedocument.presentationml.presentation', 'video/mp4'];
  },
};

const demoSpeaker = { id: 'p-speaker', barcode: '1002', firstName: 'Sam', lastName: 'Speaker', title: 'Dr.', displayName: 'Sam Speaker',
  email: 'speaker@demo.invalid', institution: { name: 'University Hospital', department: 'Speaker', position: null } };
const demoUnpaid = { id: 'p-unpaid', barcode: '1003', firstName: 'Una', lastName: 'Unpaid', title: 'Dr.', displayName: 'Una Unpaid',
  email: 'unpaid@demo.invalid', institution: { name: 'University Hospital', department: 'Speaker', position: null } };

function registrationOf(speaker, speakerId, eventShortCode) {
  return {
    id: speakerId, active: true, created: Date.UTC(2026, 0, 10), creator: 'import', country: 'CH', deleted: false,
    eventShortCode, eventRegistrationCode: speaker.barcode, email: speaker.email, firstName: speaker.firstName,
    lastName: speaker.lastName, modified: null, oAuthIntegratorCode: null, remarks: [], roles: ['speaker'], tenantCode,
    title: speaker.title, walletItems: [], isPaid: 1, adminRoles: [],
  };
}

// Gives the topic `id` (in the topics and in its session) to a speaker and sets its consent.
function assign(resources, id, speaker, speakerId, consent) {
  const change = (topic) => Object.assign(topic, { speaker, speakerId, ...consent });
  for (const topic of resources.topics.filter((t) => t.id === id))
    change(topic);
  for (const session of resources.sessions)
    for (const topic of session.populateTopics.filter((t) => t.id === id))
      change(topic);
}

export function addSpeakerDemo(eventApi, addresses, events) {
  const resources = eventApi.resources;
  for (const code of events) {
    const sessions = resources.sessions.filter((s) => s.eventShortCode === code);
    // The paid speaker: consent given, consent unanswered, and two topics without a place in the
    // programme (no date; no venue). The unpaid speaker: recording yes, upload terms declined.
    assign(resources, sessions[3].populateTopics[0].id, demoSpeaker, 'reg-speaker', { allowRecord: true, consent: true });
    assign(resources, sessions[3].populateTopics[1].id, demoSpeaker, 'reg-speaker', { allowRecord: null, consent: null });
    assign(resources, sessions[4].populateTopics[0].id, demoUnpaid, 'reg-unpaid', { allowRecord: true, consent: false });
    const template = sessions[3].populateTopics[2];
    for (const [suffix, unscheduled] of [['NODATE', { date: null }], ['NOVENUE', { venue: null, venueId: null }]]) {
      const id = `${code}-${suffix}`;
      resources.topics.push({ ...template, _id: id, id, topicId: id, name: `Unscheduled: ${suffix === 'NODATE' ? 'no date' : 'no venue'}`,
        files: [], uploadedTime: null, note: null, speaker: demoSpeaker, speakerId: 'reg-speaker', allowRecord: true, consent: true,
        ...unscheduled });
    }
    // Every other speaker is found by code or name.
    const known = new Set(resources.registrations.filter((r) => r.eventShortCode === code).map((r) => r.id));
    for (const topic of resources.topics.filter((t) => t.eventShortCode === code)) {
      if (known.has(topic.speakerId))
        continue;
      known.add(topic.speakerId);
      resources.registrations.push(registrationOf(topic.speaker, topic.speakerId, code));
    }
  }
  for (const config of eventApi.configurations.values())
    for (const record of config)
      if (record.endpoint)
        record.endpoint.hintsUrl = `${addresses.api}/hints.png`;
  const [base] = eventApi.configurations.get('DEMO2026');
  for (const [eventId, change] of Object.entries(speakerDemoVariants)) {
    const config = structuredClone(base);
    config.id = `cfg-${eventId}`;
    change(config);
    eventApi.configurations.set(eventId, [config]);
  }
}

export function speakerDemoRoutes(router) {
  const picture = hintPicture();
  router.get('/hints.png', (req, res) => res.type('image/png').send(picture));
}
